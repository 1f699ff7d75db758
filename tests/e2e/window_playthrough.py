#!/usr/bin/env python3
"""Plays the desktop program in a real X window under Xvfb with real mouse clicks.

New game, select a ball, move it, open the pause panel, back to the menu, resume; then another
move, the pause panel, the window closed, the program started again and the game resumed, which
must show the board, preview balls, score and clock of before; then by keys alone: the cursor onto
a ball, Return to select it and to send it, Ctrl+Z to take the move back, I for a hint (rings on a
ball and on its target, gone with the next key), Escape for the pause panel and back, Ctrl+Q to
quit. After each step a screenshot is taken and checked against what the
step must show, and the stored game against the moves. Exits non-zero on the first thing that is
not as it should be.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

from PIL import Image, ImageChops, ImageStat

from xdisplay import HEIGHT, WIDTH, Display, Failure, Window, seen_rules

CELL = 78
# The play screen's bars keep to the window's top and bottom edges (8 units in) and the board is
# centred between them: of the height the column (8 + 150 + 702 + 16 + 150 + 8) leaves, half lies
# above the board. The bottom bar's top edge is 8 + 150 units over the window's bottom.
DROP = (HEIGHT - 1034) // 2
BOTTOM_BAR_TOP = 8 + 150


def read_settings(path):
    """The game's settings file: a header, 'kind key value' lines (percent-escaped), a count."""
    values = {}
    with open(path, encoding="ascii") as f:
        lines = f.read().splitlines()
    if not lines or not lines[0].startswith("kovrat-settings"):
        raise Failure(f"settings file has no header: {lines[:1]}")
    for line in lines[1:]:
        if line.startswith("count "):
            continue
        kind, key, value = line.split(" ", 2)
        values[urllib.parse.unquote(key)] = (kind, urllib.parse.unquote(value))
    return values


def neighbour_move(record, most_of_colour=None):
    """A ball and a free cell beside it on the classic board; with most_of_colour, only a ball
    whose colour has at most that many balls on the board (too few to make a run there)."""
    def count(colour):
        return sum(1 for c in record if c["TYPE"] in (1, 2) and c["NUM"] == colour)

    for source, c in enumerate(record):
        if c["TYPE"] != 2 or (most_of_colour is not None and count(c["NUM"]) > most_of_colour):
            continue
        row, col = divmod(source, 9)
        for dr, dc in ((0, 1), (0, -1), (1, 0), (-1, 0)):
            r, k = row + dr, col + dc
            if 0 <= r < 9 and 0 <= k < 9 and record[r * 9 + k]["TYPE"] == 0:
                return source, r * 9 + k
    raise Failure("no ball with a free neighbour")


class Game:
    def __init__(self, program, resources, out):
        self.out = out
        os.makedirs(out, exist_ok=True)
        self.data = seen_rules(tempfile.mkdtemp(prefix="kovrat-e2e-"))
        self.display = Display()
        # The window test looks at the game's behaviour, including how it ends when its window
        # is closed; leaks are the unit tests' business (a sanitizer build's leak report at exit
        # would turn every ending into a failure here).
        asan = self.display.env.get("ASAN_OPTIONS")
        if asan is not None:
            self.display.env["ASAN_OPTIONS"] = asan + ":detect_leaks=0"
        self.env = self.display.env
        self.log = open(os.path.join(out, "kovrat.log"), "w")
        self.window = None
        self.program = program
        self.resources = resources
        try:
            self.start()
        except BaseException:
            self.close()
            raise

    def start(self):
        """Starts the program on the game's data folder (again, after its window was closed)."""
        self.starts = getattr(self, "starts", 0) + 1
        self.window = Window(
            self.display,
            [self.program, "--data-dir", self.data, "--size", f"{WIDTH}x{HEIGHT}", "--renderer",
             "software", "--resources", self.resources],
            stuck_report=os.path.join(self.out, f"stuck-start-{self.starts}.txt"),
            stdout=self.log, stderr=subprocess.STDOUT)
        time.sleep(0.5)

    def click(self, x, y, settle=0.6):
        """A click at a point of the design space, then time for the screen to answer it."""
        self.window.click(x, y)
        time.sleep(settle)

    def keys(self, *names, settle=0.5):
        self.window.keys(*names)
        time.sleep(settle)

    def shot(self, name):
        path = os.path.join(self.out, name + ".png")
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True)
        return Image.open(path).convert("RGB")

    def picture(self, name):
        return Image.open(os.path.join(self.resources, name)).convert("RGBA")

    def settings(self):
        return read_settings(os.path.join(self.data, "settings.txt"))

    def close(self):
        if self.window:
            self.window.close()
        self.display.close()
        self.log.close()
        shutil.rmtree(self.data, ignore_errors=True)


def region_matches(shot, picture, centre_x, centre_y, tolerance=18.0):
    """Whether the screenshot shows the picture (alpha-composited) centred at a design point."""
    w, h = picture.size
    left = int(round(centre_x - w / 2))
    top = int(round(HEIGHT - centre_y - h / 2))
    crop = shot.crop((left, top, left + w, top + h)).convert("RGBA")
    expected = Image.alpha_composite(crop.copy(), picture)
    # Only where the picture is solid does it decide what is seen.
    mask = picture.getchannel("A").point(lambda a: 255 if a > 250 else 0)
    diff = ImageChops.difference(crop.convert("RGB"), expected.convert("RGB"))
    stat = ImageStat.Stat(diff, mask)
    return sum(stat.mean) / 3.0 <= tolerance


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--resources", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    try:
        game = Game(args.program, args.resources, args.out)
        try:
            run(game)
        finally:
            game.close()
    except Failure as e:
        print("FAILED:", e)
        return 1
    print("window playthrough: all steps as expected")
    return 0


def board_cell_centre(index):
    """Design position of a cell's centre on a 720 x 1280 window (board hangs under the top bar)."""
    row, col = divmod(index, 9)
    top = HEIGHT - DROP - 8 - 150  # the top bar is 150 units high at this size
    left = (WIDTH - 9 * CELL) / 2
    return left + CELL / 2 + CELL * col, top - CELL / 2 - CELL * row


def wait_for_screen(game, name, picture, x, y, timeout=30.0, gone=None):
    """Takes screenshots until the picture shows at (x, y), and the picture of gone (a picture
    and its place) no longer does; a slow machine may need a while."""
    end = time.time() + timeout
    while True:
        shot = game.shot(name)
        if region_matches(shot, game.picture(picture), x, y) and not (
                gone and region_matches(shot, game.picture(gone[0]), gone[1], gone[2])):
            return shot
        if time.time() > end:
            raise Failure(f"{name}: {picture} never showed at ({x}, {y})")
        time.sleep(0.25)


def wait_for_settings(game, condition, what, timeout=30.0):
    end = time.time() + timeout
    while True:
        path = os.path.join(game.data, "settings.txt")
        if os.path.exists(path):
            values = game.settings()
            if condition(values):
                return values
        if time.time() > end:
            raise Failure(f"the settings never showed {what}")
        time.sleep(0.1)


def run(game):
    menu = wait_for_screen(game, "1-menu", "res/btn_newgame.png", 360, 640)
    for picture, y in (("res/btn_newgame.png", 640), ("res/btn_exit.png", 240)):
        if not region_matches(menu, game.picture(picture), 360, y):
            raise Failure(f"the menu does not show {picture} at (360, {y})")

    game.click(360, 640, settle=1.0)  # new game; the play screen slides in
    stored = wait_for_settings(game, lambda v: v.get("KEY_LOAD", ("", ""))[1] != "",
                               "the dealt game")
    dealt = wait_for_screen(game, "2-dealt", "res/btn_menu1.png", 85,
                            BOTTOM_BAR_TOP - 75)
    if "KEY_LOAD" not in stored:
        raise Failure("the dealt game was not stored")
    record = json.loads(stored["KEY_LOAD"][1])
    if len(record) != 81:
        raise Failure(f"stored record has {len(record)} cells")
    balls = [i for i, c in enumerate(record) if c["TYPE"] == 2]
    previews = [i for i, c in enumerate(record) if c["TYPE"] == 1]
    if len(balls) != 6 or len(previews) != 3:
        raise Failure(f"dealt {len(balls)} balls and {len(previews)} previews")
    empty = game.picture("res/bg_cell.png")
    for i in balls:
        x, y = board_cell_centre(i)
        if region_matches(dealt, empty, x, y, tolerance=6.0):
            raise Failure(f"cell {i} should show a ball")

    # Select a ball and send it to an empty cell next to it (a route of one step).
    source = balls[0]
    row, col = divmod(source, 9)
    target = None
    for dr, dc in ((0, 1), (0, -1), (1, 0), (-1, 0)):
        r, c = row + dr, col + dc
        if 0 <= r < 9 and 0 <= c < 9 and record[r * 9 + c]["TYPE"] == 0:
            target = r * 9 + c
            break
    if target is None:
        raise Failure("no free neighbour to move to")
    game.click(*board_cell_centre(source), settle=0.4)
    game.click(*board_cell_centre(target), settle=1.0)
    game.shot("3-moved")
    after = json.loads(game.settings()["KEY_LOAD"][1])
    if len(after) != 81:
        raise Failure("the record after the move is not a board")
    moved = after[target]["TYPE"] == 2 or after[source]["TYPE"] == 0
    grown = sum(1 for c in after if c["TYPE"] == 2) >= 6
    if not grown:
        raise Failure("the stored game lost balls")
    if not (moved or after == record):
        raise Failure("the stored game is neither the position before nor after the move")

    # The bottom bar's menu button at its left, 30 units in.
    bar_top = BOTTOM_BAR_TOP
    game.click(30 + 55, bar_top - 75, settle=0.6)
    # The panel is 680 x 800 centred at (360, 690): resume at (360, 950), back at (360, 430).
    wait_for_screen(game, "4-paused", "res/btn_resume.png", 360, 950)
    game.click(360, 430, settle=0.8)  # back
    wait_for_screen(game, "5-menu-again", "res/btn_resume.png", 360, 510)
    game.click(360, 510, settle=1.0)  # resume
    resumed = wait_for_screen(game, "6-resumed", "res/btn_menu1.png", 85, bar_top - 75)
    for i in balls[1:]:
        x, y = board_cell_centre(i)
        if region_matches(resumed, empty, x, y, tolerance=6.0):
            raise Failure(f"the resumed board lost the ball of cell {i}")
    board = close_and_resume(game, bar_top)
    play_by_keys(game, board)


def arrows(start, goal):
    """The arrow keys that take the cursor from one cell to another."""
    (r0, c0), (r1, c1) = divmod(start, 9), divmod(goal, 9)
    keys = ["Right" if c1 > c0 else "Left"] * abs(c1 - c0)
    keys += ["Down" if r1 > r0 else "Up"] * abs(r1 - r0)
    return keys


def play_by_keys(game, resumed):
    empty = game.picture("res/bg_cell.png")
    before = game.settings()["KEY_POSITION"][1]
    board = json.loads(before)
    # The cursor starts on the centre cell of a play screen that opens.
    if not region_matches(resumed, game.picture("res/cursor_ring.png"), *board_cell_centre(40)):
        raise Failure("no cursor ring on the centre cell")

    # A ball with a free neighbour; of a colour too rare on the board for the move to make a run,
    # so the ball stays where it is sent.
    def colour_count(colour):
        return sum(1 for c in board if c["TYPE"] in (1, 2) and c["NUM"] == colour)

    move = None
    for source, c in enumerate(board):
        if c["TYPE"] != 2 or colour_count(c["NUM"]) > 4:
            continue
        row, col = divmod(source, 9)
        for dr, dc in ((0, 1), (0, -1), (1, 0), (-1, 0)):
            r, cc = row + dr, col + dc
            if 0 <= r < 9 and 0 <= cc < 9 and board[r * 9 + cc]["TYPE"] == 0:
                move = (source, r * 9 + cc)
                break
        if move:
            break
    if not move:
        raise Failure("no ball to move by keys")
    source, target = move

    game.keys(*arrows(40, source), "Return")
    selected = game.shot("7-selected-by-keys")
    # The free neighbour is reachable: it carries the soft mark.
    if not region_matches(selected, game.picture("res/mark_reach.png"), *board_cell_centre(target)):
        raise Failure(f"the reachable cell {target} is not marked")

    # Sent there, then the cursor steps off the target (not back onto the ball's old cell).
    game.keys(*arrows(source, target), "Return", settle=1.0)
    row, col = divmod(target, 9)
    away = [k for k, ok in (("Up", row > 0), ("Down", row < 8), ("Left", col > 0),
                             ("Right", col < 8)) if ok and arrows(target, source) != [k]]
    game.keys(away[0])
    moved = game.shot("8-moved-by-keys")
    if region_matches(moved, empty, *board_cell_centre(target), tolerance=6.0):
        raise Failure(f"the ball sent by keys is not on cell {target}")
    stored = wait_for_settings(game, lambda v: v["KEY_POSITION"][1] != before,
                               "the position after the keyboard's move")
    if json.loads(stored["KEY_LOAD"][1]) != board:
        raise Failure("the undo point stored is not the board the keyboard's move started from")

    # Ctrl+Z takes it back.
    game.keys("ctrl+z", settle=0.8)
    undone = game.shot("9-undone-by-keys")
    if not region_matches(undone, empty, *board_cell_centre(target), tolerance=6.0):
        raise Failure(f"after Ctrl+Z cell {target} still shows a ball")
    if region_matches(undone, empty, *board_cell_centre(source), tolerance=6.0):
        raise Failure(f"after Ctrl+Z the ball is not back on cell {source}")
    wait_for_settings(game, lambda v: json.loads(v["KEY_POSITION"][1]) == board,
                      "the position taken back by Ctrl+Z")

    show_hint(game, board)

    # Escape: nothing is selected, so the pause panel; Escape again resumes.
    game.keys("Escape", settle=0.8)
    wait_for_screen(game, "10-paused-by-keys", "res/btn_resume.png", 360, 950)
    game.keys("Escape", settle=0.8)
    back = game.shot("11-resumed-by-keys")
    if region_matches(back, game.picture("res/btn_resume.png"), 360, 950):
        raise Failure("Escape did not close the pause panel")

    # Ctrl+Q: the game ends, and the game stays stored.
    game.keys("ctrl+q", settle=0.5)
    try:
        code = game.window.proc.wait(10)
    except subprocess.TimeoutExpired:
        raise Failure("Ctrl+Q did not end the game")
    if code != 0:
        raise Failure(f"the game exited with {code} after Ctrl+Q")
    if json.loads(game.settings()["KEY_POSITION"][1]) != board:
        raise Failure("after Ctrl+Q the stored game is not the board")


def hint_rings(shot, ring):
    """The cells that show the hint's ring."""
    return [i for i in range(81) if region_matches(shot, ring, *board_cell_centre(i))]


def show_hint(game, board):
    """I shows a hint: a ring round a ball and one round a free cell, nothing moved, the game
    marked as played with a hint; the next key takes the rings off."""
    ring = game.picture("res/select_ring.png")
    bar_top = BOTTOM_BAR_TOP
    shot = game.shot("hint-button")
    if not region_matches(shot, game.picture("res/btn_hint.png"), 360 + 61, bar_top - 95):
        raise Failure("no hint button in the bottom bar")
    game.keys("i", settle=0.3)
    end = time.time() + 10
    while True:
        shot = game.shot("hint-shown")
        rings = hint_rings(shot, ring)
        if len(rings) == 2 or time.time() > end:
            break
        time.sleep(0.25)
    if len(rings) != 2:
        raise Failure(f"the hint shows {len(rings)} rings, not two (hint-shown)")
    kinds = sorted(board[i]["TYPE"] for i in rings)
    if kinds[1] != 2 or kinds[0] == 2:
        raise Failure(f"the hint's rings are not on a ball and a free cell: {rings}")
    values = wait_for_settings(game, lambda v: v.get("KEY_LOAD_HINTED", ("", ""))[1] == "1",
                               "the game marked as played with a hint")
    if json.loads(values["KEY_POSITION"][1]) != board:
        raise Failure("the hint moved a ball")
    # The cursor key is a command: the hint goes (and the cursor comes back with the next key).
    game.keys("Up", settle=0.4)
    if hint_rings(game.shot("hint-gone"), ring):
        raise Failure("the hint stayed after the next key (hint-gone)")
    game.keys("Down", settle=0.2)


# Where the top bar (score, preview balls, clock) and the board are in a screenshot.
TOP_BAR = (0, 8, WIDTH, 8 + 150)
BOARD = ((WIDTH - 9 * CELL) // 2, DROP + 8 + 150, (WIDTH + 9 * CELL) // 2,
         DROP + 8 + 150 + 9 * CELL)


def differs(a, b, box):
    """Whether two screenshots differ anywhere in the box (beyond a little noise)."""
    diff = ImageChops.difference(a.crop(box), b.crop(box)).convert("L")
    return diff.point(lambda v: 255 if v > 24 else 0).getbbox() is not None


def close_and_resume(game, bar_top):
    """A move on the resumed board and a moment of play, then the pause panel (the clock stops)
    and the window closed: the next start resumes the board, preview balls, score and clock that
    were on the screen."""
    before = game.settings()["KEY_POSITION"][1]
    position = json.loads(before)
    if len(position) != 81:
        raise Failure(f"the stored position has {len(position)} cells")
    move = None
    for source, cell in enumerate(position):
        if cell["TYPE"] != 2:
            continue
        row, col = divmod(source, 9)
        for dr, dc in ((0, 1), (0, -1), (1, 0), (-1, 0)):
            r, c = row + dr, col + dc
            if 0 <= r < 9 and 0 <= c < 9 and position[r * 9 + c]["TYPE"] != 2:
                move = (source, r * 9 + c)
                break
        if move:
            break
    if move is None:
        raise Failure("no ball with a free neighbour on the resumed board")
    game.click(*board_cell_centre(move[0]), settle=0.4)
    game.click(*board_cell_centre(move[1]), settle=0.2)
    wait_for_settings(game, lambda v: v.get("KEY_POSITION", ("", ""))[1] != before,
                      "the position after the move")
    # The click took the keyboard's cursor along; back to the centre cell, where a play screen
    # that opens puts it, so the board before closing and the resumed one look alike.
    game.keys(*arrows(move[1], 40), settle=0.1)
    time.sleep(2.1)  # the clock runs on
    played = game.shot("7-played")

    # The resumed clock runs on a second after the screen is built. So the resume click and a
    # back key half a second later (which opens the pause panel and stops the clock) go out as
    # one input; on a machine too slow for that, the game is closed and resumed again, a few
    # times at most.
    for attempt in range(1, 4):
        game.click(30 + 55, bar_top - 75, settle=0.6)
        paused = wait_for_screen(game, f"8-paused-before-closing-{attempt}", "res/btn_resume.png",
                                 360, 950)
        status = game.window.close_window()
        if status != 0:
            raise Failure(f"closing the window ended the game with status {status}")
        if json.loads(game.settings()["KEY_POSITION"][1]) == position:
            raise Failure("the move was not stored")

        try:
            game.start()
        except Failure as e:
            # Seen twice in a sanitizer build on a loaded machine, never alone: the program
            # started again did not show its window (where its threads were is kept next to
            # the screenshots). It is given one more start; a second failure fails the test.
            print(f"the start after closing failed ({e}); starting once more")
            game.start()
        wait_for_screen(game, f"9-menu-after-restart-{attempt}", "res/btn_resume.png", 360, 510)
        game.window.click_then_key(360, 510, 0.5, "Escape")  # resume, then pause
        name = f"10-resumed-and-paused-{attempt}"
        shown = wait_for_screen(game, name, "res/btn_resume.png", 360, 950)
        same_bar = not differs(paused, shown, TOP_BAR)
        game.window.key("Escape")  # the pause panel closes
        # The bottom bar shows beside the pause panel: the panel's resume button must be gone.
        board = wait_for_screen(game, f"11-resumed-board-{attempt}", "res/btn_menu1.png", 85,
                                bar_top - 75, gone=("res/btn_resume.png", 360, 950))
        if differs(played, board, BOARD):
            raise Failure("the resumed board or its preview balls are not the ones on the screen "
                          f"before the window closed (7-played, 11-resumed-board-{attempt})")
        if same_bar:
            return board
        print(f"attempt {attempt}: the top bar differs from the one before closing")
    raise Failure("the resumed score, preview balls or clock are not the ones on the screen "
                  "before the window closed (8-paused-before-closing-*, 10-resumed-and-paused-*)")

if __name__ == "__main__":
    sys.exit(main())
