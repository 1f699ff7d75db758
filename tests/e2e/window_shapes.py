#!/usr/bin/env python3
"""The desktop program in windows that are not the phone's shape, with real clicks under Xvfb.

A landscape first window (1280 x 720, under a window manager) and a square one (800 x 800, with
none): the window's WM class and icon; every button of the menu, the play screen and the pause
panel found on the screen and answering a click; in the landscape window a resize to portrait and
back during a game, and F11 into fullscreen and out; and a game on the large board, opened with
--rules, stored and resumed under its board's name. A quiet terminal throughout: the program
prints nothing, while kovrat.log in its data directory holds the whole log but for the debug lines.

Buttons are looked for in the screenshots by their pictures, at the sizes the layout may give
them, so the test knows the layout only as "a portrait view, centred".
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageChops, ImageDraw, ImageStat

from xdisplay import Display, Failure, Window, seen_rules, stop, wait_for
from window_playthrough import neighbour_move, read_settings

SCREEN_W, SCREEN_H = 1600, 1000


def layout_for(w, h, units=None):
    """The design view the game lays out for a window: (units high, pixels per unit, offset).
    The height is chosen for the first window; later sizes show that layout fitted, centred."""
    if units is None:
        units = min(max(720.0 * h / w, 960.0), 1280.0)
        if 1008.0 < units < 1040.0:
            units = 1008.0
    scale = min(w / 720.0, h / units)
    return units, scale, ((w - 720.0 * scale) / 2, (h - units * scale) / 2)


class Match:
    def __init__(self, x, y, w, h, score):
        self.x, self.y, self.w, self.h, self.score = x, y, w, h, score

    def inside(self, width, height):
        return (self.x - self.w / 2 >= -1 and self.y - self.h / 2 >= -1 and
                self.x + self.w / 2 <= width + 1 and self.y + self.h / 2 <= height + 1)


def _score(shot, template, left, top):
    """Mean difference (0..255) between the shot and the template where the template is solid."""
    rgb, mask, share = template
    w, h = rgb.size
    diff = ImageChops.multiply(ImageChops.difference(shot.crop((left, top, left + w, top + h)),
                                                     rgb), mask)
    # A box filter down to one pixel is the mean, computed in C.
    return sum(diff.resize((1, 1), Image.BOX).getpixel((0, 0))) / 3.0 / share


def _template(picture, size):
    scaled = picture.resize(size, Image.LANCZOS)
    alpha = scaled.getchannel("A").point(lambda a: 255 if a > 240 else 0)
    share = max(alpha.resize((1, 1), Image.BOX).getpixel((0, 0)), 1) / 255.0
    return scaled.convert("RGB"), Image.merge("RGB", [alpha] * 3), share


def find(shot, picture, sizes, column):
    """The best place of the picture drawn at one of the sizes (pixels) within the column (left,
    right): searched coarsely on an eighth-size copy, then the best few places pixel by pixel
    (buttons look alike, so the coarse best is not always the right one)."""
    f = 8
    left, right = int(column[0]), int(column[1])
    small = shot.crop((left, 0, right, shot.height)).resize(
        ((right - left) // f, shot.height // f), Image.BOX)
    coarse = []
    for w, h in sizes:
        if w // f < 3 or h // f < 3 or w > right - left or h > shot.height:
            continue
        template = _template(picture, (w // f, h // f))
        for top in range(0, small.height - h // f + 1):
            for x in range(0, small.width - w // f + 1):
                coarse.append((_score(small, template, x, top), x * f + left, top * f, w, h))
    coarse.sort()
    best = None
    refined = []
    for _, x0, y0, w, h in coarse:
        if len(refined) == 12:
            break
        if any(abs(x0 - x) <= f and abs(y0 - y) <= f and w == rw for x, y, rw in refined):
            continue
        refined.append((x0, y0, w))
        template = _template(picture, (w, h))
        for top in range(max(0, y0 - f), min(shot.height - h, y0 + f) + 1):
            for x in range(max(0, x0 - f), min(shot.width - w, x0 + f) + 1):
                s = _score(shot, template, x, top)
                if best is None or s < best.score:
                    best = Match(x + w / 2, top + h / 2, w, h, s)
    return best


def save_half(shot, path):
    """A screenshot for the README, at half size like the others there."""
    shot.resize((shot.width // 2, shot.height // 2), Image.LANCZOS).save(path, optimize=True)


def changed_pixels(a, b, box):
    """How many pixels of the box differ clearly between two screenshots."""
    diff = ImageChops.difference(a.crop(box), b.crop(box)).convert("L")
    return sum(diff.point(lambda v: 255 if v > 40 else 0).histogram()[255:])


class Game:
    def __init__(self, program, resources, out, name, size, manager, extra=()):
        self.resources, self.out, self.name = resources, out, name
        self.pictures = {}
        self.data = seen_rules(tempfile.mkdtemp(prefix="kovrat-e2e-shapes-"))
        self.display = Display(width=SCREEN_W, height=SCREEN_H)
        self.env = self.display.env
        self.wm = None
        self.window = None
        self.terminal = os.path.join(out, f"{name}-terminal.txt")
        self.terminal_file = open(self.terminal, "w")
        try:
            if manager:
                self.wm = subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL)
                time.sleep(0.5)
            self.window = Window(
                self.display,
                [program, "--data-dir", self.data, "--size", f"{size[0]}x{size[1]}",
                 "--renderer", "software", "--resources", resources, *extra],
                stdout=self.terminal_file, stderr=subprocess.STDOUT)
        except BaseException:
            self.close()
            raise
        self.shots = 0
        self.units = None

    def layout(self, w, h):
        if self.units is None:
            self.units = layout_for(w, h)[0]
        return layout_for(w, h, self.units)

    def picture(self, name):
        if name not in self.pictures:
            self.pictures[name] = Image.open(os.path.join(self.resources, name)).convert("RGBA")
        return self.pictures[name]

    def geometry(self):
        r = subprocess.run(["xdotool", "getwindowgeometry", "--shell", self.window.id],
                           env=self.env, capture_output=True, text=True, check=True)
        values = dict(line.split("=", 1) for line in r.stdout.split())
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def shot(self, label):
        self.shots += 1
        path = os.path.join(self.out, f"{self.name}-{self.shots:02d}-{label}.png")
        subprocess.run(["import", "-window", self.window.id, path], env=self.env, check=True)
        return Image.open(path).convert("RGB"), path

    def click(self, x, y, settle=0.6):
        subprocess.run(["xdotool", "mousemove", "--window", self.window.id, str(int(round(x))),
                        str(int(round(y))), "mousedown", "1", "sleep", "0.05", "mouseup", "1"],
                       env=self.env, check=True)
        time.sleep(settle)

    def key(self, name):
        subprocess.run(["xdotool", "windowactivate", "--sync", self.window.id], env=self.env,
                       check=False, capture_output=True)
        subprocess.run(["xdotool", "key", "--window", self.window.id, name], env=self.env,
                       check=True)

    def log(self):
        path = os.path.join(self.data, "kovrat.log")
        if not os.path.exists(path):
            return ""
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def wait_log(self, text, what, timeout=20.0):
        wait_for(lambda: text in self.log(), what, timeout=timeout)

    def settings(self):
        return read_settings(os.path.join(self.data, "settings.txt"))

    def locate(self, picture, label, timeout=30.0, fail=True, tolerance=12.0, column=False):
        """Screenshots until the picture shows in the layout's column; its match (the tolerance
        leaves room for the keyboard's focus ring, drawn over the edges of one button of the
        menu and of the panels)."""
        end = time.time() + timeout
        while True:
            w, h = self.geometry()
            units, scale, (ox, _) = self.layout(w, h)
            pic = self.picture(picture)
            # Pictures are drawn at their size, shrunk with the layout's height, or (the play
            # screen's bars and board, column) at the scale of its column of 1034 units.
            shrinks = (min(1.0, units / 1034.0),) if column else (1.0, units / 1280.0)
            sizes = {(int(round(pic.width * u * scale)), int(round(pic.height * u * scale)))
                     for u in shrinks}
            shot, path = self.shot(label)
            # The larger size first: a plain picture (a tile) also matches inside a larger copy.
            m = None
            for size in sorted(sizes, reverse=True):
                m = find(shot, pic, [size], (ox, ox + 720 * scale))
                if m and m.score <= tolerance:
                    break
            if m and m.score <= tolerance:
                if not m.inside(w, h):
                    raise Failure(f"{label}: {picture} reaches out of the {w} x {h} window")
                return m, shot
            if time.time() > end:
                if not fail:
                    return None, shot
                raise Failure(f"{label}: {picture} not found in the {w} x {h} window ({path}, "
                              f"best {m.score if m else None})")
            time.sleep(0.3)

    def close(self):
        if self.window:
            self.window.close()
        if self.wm:
            stop(self.wm)
        self.display.close()
        self.terminal_file.close()
        shutil.rmtree(self.data, ignore_errors=True)


def check_identity(game):
    r = subprocess.run(["xprop", "-id", game.window.id, "WM_CLASS", "_NET_WM_ICON", "WM_NAME"],
                       env=game.env, capture_output=True, text=True, check=True)
    if 'WM_CLASS(STRING) = "kovrat", "kovrat"' not in r.stdout:
        raise Failure(f"WM_CLASS is not kovrat, kovrat: {r.stdout.splitlines()[:1]}")
    if "Icon (" not in r.stdout:
        raise Failure("the window has no icon (_NET_WM_ICON)")
    if 'WM_NAME(STRING) = "Kovrat"' not in r.stdout and 'WM_NAME(UTF8_STRING) = "Kovrat"' not in r.stdout:
        raise Failure("the window's title is not Kovrat")


def check_menu(game):
    """Every menu button on screen; share and rate answer (the log says what they did)."""
    found = {}
    for picture in ("res/btn_newgame.png", "res/btn_share.png", "res/btn_rate.png",
                    "res/btn_exit.png"):
        found[picture], _ = game.locate(picture, "menu")
    # With no stored game yet resume is shown dimmed (and does nothing): it is clicked later.
    found["res/btn_resume.png"], _ = game.locate("res/btn_resume.png", "menu", tolerance=24.0)
    share = found["res/btn_share.png"]
    game.click(share.x, share.y)
    game.wait_log("copied to the clipboard", "the link shared from the menu")
    rate = found["res/btn_rate.png"]
    game.click(rate.x, rate.y)
    game.wait_log("viewURL would open", "the store page asked for from the menu")
    return found


class Board:
    """Cell centres, found from one empty tile and the bottom bar under the board."""

    def __init__(self, game, bar_top):
        tile, _ = game.locate("res/bg_cell.png", "board", column=True)
        w, _ = game.geometry()
        self.step = tile.w
        centre_x = w / 2
        ys = tile.y
        while ys + self.step * 1.5 < bar_top:
            ys += self.step
        self.bottom = ys  # the lowest row's centre
        self.centre_x = centre_x

    def cell(self, index):
        row, col = divmod(index, 9)
        return self.centre_x + (col - 4) * self.step, self.bottom - (8 - row) * self.step


def check_play_screen(game, label):
    """The bar's three buttons on screen; the match of the menu button, and the bar's top edge."""
    bar = {}
    for picture in ("res/btn_menu1.png", "res/btn_undo.png", "res/btn_skin1.png"):
        bar[picture], shot = game.locate(picture, label, column=True)
    top = min(m.y - m.h / 2 for m in bar.values())
    return bar, top, shot


def check_pause_panel(game, bar, label, sound_on=False):
    menu = bar["res/btn_menu1.png"]
    game.click(menu.x, menu.y)
    panel = {}
    for picture in ("res/btn_resume.png", "res/btn_newgame.png", "res/btn_share.png",
                    "res/btn_rate.png", "res/btn_back.png"):
        panel[picture], _ = game.locate(picture, label)
    sound, _ = game.locate("res/btn_sound_on.png" if sound_on else "res/btn_sound_off.png", label)
    return panel, sound


def play(game):
    game.locate("res/btn_newgame.png", "first-menu")
    check_identity(game)
    menu = check_menu(game)
    new_game = menu["res/btn_newgame.png"]
    game.click(new_game.x, new_game.y, settle=1.0)
    wait_for(lambda: os.path.exists(os.path.join(game.data, "settings.txt")) and
             game.settings().get("KEY_LOAD", ("", ""))[1] != "", "the dealt game")
    bar, bar_top, before = check_play_screen(game, "play")
    w, h = game.geometry()
    units, scale, (ox, oy) = game.layout(w, h)
    board_box = (int(ox), int(oy + 200 * scale * units / 1280), int(ox + 720 * scale),
                 int(bar_top) - 2)

    # Skin: the balls change their look (nothing else on the board moves while idle).
    quiet, _ = game.shot("idle")
    if changed_pixels(before, quiet, board_box) > 200:
        raise Failure("the idle board keeps changing; the skin check would mean nothing")
    skin = bar["res/btn_skin1.png"]
    game.click(skin.x, skin.y, settle=0.8)
    after, path = game.shot("skin")
    if changed_pixels(before, after, board_box) < 1000:
        raise Failure(f"the skin button did not change the balls ({path})")

    # A move, then undo: the ball is back where it was.
    board = Board(game, bar_top)
    record = json.loads(game.settings()["KEY_LOAD"][1])
    source, target = neighbour_move(record)
    empty = game.picture("res/bg_cell.png").resize((board.step, board.step), Image.LANCZOS)
    # Only the middles of a band between the cell's edge and its centre are compared: a click
    # takes the keyboard's cursor along, and its corner marks sit on the cell's edges and reach
    # into its corners; a small announced ball may come to the cell a ball left, in its centre.
    # A ball covers the band.
    inner = board.step // 8
    middle = empty.crop((inner, inner, board.step - inner, board.step - inner)).convert("RGBA")
    hole = board.step * 23 // 100
    c = middle.width // 2
    clear = (0, 0, 0, 0)
    draw = ImageDraw.Draw(middle)
    draw.rectangle((c - hole, c - hole, c + hole, c + hole), fill=clear)
    corner = board.step * 30 // 100 - inner
    for x in (0, middle.width - corner):
        for y in (0, middle.height - corner):
            draw.rectangle((x, y, x + corner - 1, y + corner - 1), fill=clear)

    def shows_empty(image, index):
        x, y = board.cell(index)
        return _score(image, _template(middle, middle.size), int(x - board.step / 2) + inner,
                      int(y - board.step / 2) + inner) < 12

    game.click(*board.cell(source), settle=0.4)
    game.click(*board.cell(target), settle=1.2)
    shot, path = game.shot("moved")
    if not shows_empty(shot, source) or shows_empty(shot, target):
        raise Failure(f"the ball of cell {source} did not move to cell {target} ({path})")
    undo = bar["res/btn_undo.png"]
    game.click(undo.x, undo.y, settle=1.0)
    undone, path = game.shot("undone")
    if shows_empty(undone, source) or not shows_empty(undone, target):
        raise Failure(f"undo did not bring the ball back to cell {source} ({path})")

    panel, sound = check_pause_panel(game, bar, "paused", sound_on=True)
    game.click(sound.x, sound.y)
    wait_for(lambda: game.settings().get("KEY_SOUND", ("", "1"))[1] in ("0", "false"),
             "the sound switched off by the panel's button")
    game.click(panel["res/btn_resume.png"].x, panel["res/btn_resume.png"].y)
    if game.locate("res/btn_back.png", "resumed", timeout=1.0, fail=False)[0]:
        raise Failure("resume left the pause panel open")
    return bar


def resize_during_game(game):
    """Portrait and back: the play screen's buttons stay on screen and the menu button works."""
    for w, h, label in ((600, 960, "portrait"), (1280, 720, "landscape-again")):
        subprocess.run(["xdotool", "windowsize", "--sync", game.window.id, str(w), str(h)],
                       env=game.env, check=True)
        wait_for(lambda: game.geometry() == (w, h), f"the window at {w} x {h}")
        time.sleep(0.5)
        bar, _, _ = check_play_screen(game, label)
        panel, _ = check_pause_panel(game, bar, label + "-paused")
        game.click(panel["res/btn_resume.png"].x, panel["res/btn_resume.png"].y)


def fullscreen(game, docs):
    game.key("F11")
    wait_for(lambda: game.geometry() == (SCREEN_W, SCREEN_H), "fullscreen")
    time.sleep(0.5)
    _, _, shot = check_play_screen(game, "fullscreen")
    if docs:
        save_half(shot, os.path.join(docs, "fullscreen-1600x1000.png"))
    game.key("F11")
    wait_for(lambda: game.geometry() == (1280, 720), "the window back at 1280 x 720")
    check_play_screen(game, "windowed-again")


def quit_by_exit(game, sound_on=False):
    bar, _, _ = check_play_screen(game, "before-back")
    panel, _ = check_pause_panel(game, bar, "before-back-paused", sound_on)
    game.click(panel["res/btn_back.png"].x, panel["res/btn_back.png"].y, settle=1.0)
    # The stored game makes resume answer: it brings the play screen back.
    resume, _ = game.locate("res/btn_resume.png", "menu-again")
    game.click(resume.x, resume.y, settle=1.0)
    bar, _, _ = check_play_screen(game, "resumed-from-menu")
    panel, _ = check_pause_panel(game, bar, "resumed-paused", sound_on)
    game.click(panel["res/btn_back.png"].x, panel["res/btn_back.png"].y, settle=1.0)
    exit_button, _ = game.locate("res/btn_exit.png", "menu-last")
    game.click(exit_button.x, exit_button.y, settle=0.2)
    try:
        game.window.proc.wait(15)
    except subprocess.TimeoutExpired:
        raise Failure("the exit button did not end the program")
    if game.window.proc.returncode != 0:
        raise Failure(f"the program ended with {game.window.proc.returncode}")


def check_terminal_quiet(game):
    game.terminal_file.flush()
    with open(game.terminal, encoding="utf-8", errors="replace") as f:
        printed = f.read()
    if printed.strip():
        raise Failure(f"the terminal got lines of a default run: {printed[:400]!r}")


def check_quiet(game):
    check_terminal_quiet(game)
    log = game.log()
    if "copied to the clipboard" not in log:
        raise Failure("kovrat.log lacks 'copied to the clipboard'")
    # The debugging leftovers (a line per touch, the window's size) only with --verbose.
    for line in ("touch onTouchBegan", "W=720"):
        if line in log:
            raise Failure(f"kovrat.log of a default run holds {line!r}")


def run_shape(args, name, size, manager, steps):
    game = Game(args.program, args.resources, args.out, name, size, manager)
    try:
        if game.geometry() != size:
            raise Failure(f"the first window is {game.geometry()}, not {size}")
        play(game)
        for step in steps:
            step(game, args.docs) if step is fullscreen else step(game)
        quit_by_exit(game)
        check_quiet(game)
    finally:
        game.close()


def large_board(args):
    """A game on the large board in the landscape window: opened straight on it with --rules and
    --seed, stored under the board's name with its 121 cells, and back on it after the menu."""
    game = Game(args.program, args.resources, args.out, "large", (1280, 720), True,
                extra=["--rules", "large", "--seed", "20261224"])
    try:
        check_play_screen(game, "large-board")
        wait_for(lambda: game.settings().get("KEY_RULES", ("", ""))[1] == "large",
                 "the stored game naming the large board", timeout=10)
        settings = game.settings()
        if settings.get("KEY_BOARD", ("", ""))[1] != "large":
            raise Failure(f"--rules large is not kept as the board of new games: {settings}")
        cells = json.loads(settings["KEY_LOAD"][1])
        if len(cells) != 121:
            raise Failure(f"the stored large game has {len(cells)} cells, not 121")
        quit_by_exit(game, sound_on=True)
        if game.settings().get("KEY_RULES", ("", ""))[1] != "large":
            raise Failure("the game resumed from the menu is not the large board's")
        check_terminal_quiet(game)
    finally:
        game.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--resources", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--docs",
                    help="also write the fullscreen picture here (make screenshots makes the rest)")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    try:
        run_shape(args, "landscape", (1280, 720), True, [resize_during_game, fullscreen])
        run_shape(args, "square", (800, 800), False, [])
        large_board(args)
    except Failure as e:
        print("FAILED:", e)
        return 1
    print("window shapes: all steps as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
