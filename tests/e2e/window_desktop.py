#!/usr/bin/env python3
"""The desktop program started again and again, as a player starts it, under a window manager
(openbox) on Xvfb.

The window's place: the first window and its frame fit on a 1920 x 1080 screen; a place the
player chose is kept to the pixel over three restarts; a place saved on a 1280 x 1024 screen
opens wholly on a 720 x 1280 one. A second start while the game runs brings the running window
to the front (out of being minimised) and opens no other.

The game over restarts, by keys alone in a 720 x 1280 window: the first start shows how to play
and the second does not; a move and a skin change, Ctrl+Q, a start again and Return resume the
game (no new deal, nothing in the history) in the skin left; the clock stands still under the
game-over panel and goes on after an undo.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageChops

from xdisplay import HEIGHT, WIDTH, Display, Failure, Window, seen_rules, stop, wait_for
from window_playthrough import (BOTTOM_BAR_TOP, arrows, board_cell_centre, neighbour_move,
                                read_settings, region_matches)


def client_geometry(env, window):
    """The client area's place and size on the screen: (x, y, width, height)."""
    r = subprocess.run(["xwininfo", "-id", window], env=env, capture_output=True, text=True,
                       check=True)
    values = {}
    for line in r.stdout.splitlines():
        if ":" in line:
            key, value = line.split(":", 1)
            values[key.strip()] = value.strip()
    return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
            int(values["Width"]), int(values["Height"]))


def map_state(env, window):
    r = subprocess.run(["xwininfo", "-id", window], env=env, capture_output=True, text=True,
                       check=True)
    m = re.search(r"Map State:\s*(\w+)", r.stdout)
    return m.group(1) if m else ""


def frame_extents(env, window):
    """What the window manager's frame adds: (left, right, top, bottom)."""
    r = subprocess.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"], env=env,
                       capture_output=True, text=True, check=True)
    numbers = re.findall(r"\d+", r.stdout.split("=", 1)[-1])
    if len(numbers) != 4:
        raise Failure(f"the window manager gives no frame extents: {r.stdout.strip()}")
    return tuple(int(n) for n in numbers)


class Screen:
    """An Xvfb screen of a size with openbox on it."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.display = Display(width=width, height=height)
        self.env = self.display.env
        self.wm = subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        time.sleep(0.5)

    def close(self):
        stop(self.wm)
        self.display.close()


class Player:
    """Starts of the program on one data folder, on whichever screen."""

    def __init__(self, program, resources, out, first_start=False):
        self.program, self.resources, self.out = program, resources, out
        self.data = tempfile.mkdtemp(prefix="kovrat-e2e-desktop-")
        if not first_start:
            seen_rules(self.data)
        self.starts = 0

    def command(self, *extra):
        return [self.program, "--data-dir", self.data, "--renderer", "software",
                "--resources", self.resources, *extra]

    def start(self, screen, *extra):
        self.starts += 1
        log = open(os.path.join(self.out, f"start-{self.starts}.txt"), "w")
        window = Window(screen.display, self.command(*extra), stdout=log,
                        stderr=subprocess.STDOUT)
        window.log = log
        # The window manager frames the window, and the game puts it in its place.
        wait_for(lambda: map_state(screen.env, window.id) == "IsViewable", "the window shown")
        time.sleep(0.8)
        return window

    def close(self, window):
        status = window.close_window()
        window.log.close()
        if status != 0:
            raise Failure(f"closing the window ended the game with status {status}")

    def remove(self):
        shutil.rmtree(self.data, ignore_errors=True)

    def settings(self):
        path = os.path.join(self.data, "settings.txt")
        return read_settings(path) if os.path.exists(path) else {}

    def wait_settings(self, condition, what):
        wait_for(lambda: condition(self.settings()), what, timeout=30.0, step=0.1)
        return self.settings()


class PlainScreen:
    """A 720 x 1280 Xvfb screen without a window manager, where the layout is the design's."""

    def __init__(self):
        self.display = Display()
        self.env = self.display.env

    def close(self):
        self.display.close()


def keys(window, *names, settle=0.4):
    window.keys(*names)
    time.sleep(settle)


def shot(screen, out, name):
    path = os.path.join(out, name + ".png")
    subprocess.run(["import", "-window", "root", path], env=screen.env, check=True)
    return Image.open(path).convert("RGB")


def quit_by_keys(window):
    keys(window, "ctrl+q", settle=0.2)
    try:
        code = window.proc.wait(15)
    except subprocess.TimeoutExpired:
        raise Failure("Ctrl+Q did not end the game")
    window.log.close()
    if code != 0:
        raise Failure(f"the game ended with {code} after Ctrl+Q")


def difference(image, picture, x, y):
    """Mean difference where the picture is solid, centred at a design point."""
    w, h = picture.size
    left, top = int(round(x - w / 2)), int(round(HEIGHT - y - h / 2))
    crop = image.crop((left, top, left + w, top + h))
    mask = picture.getchannel("A").point(lambda a: 255 if a > 250 else 0)
    diff = ImageChops.difference(crop, picture.convert("RGB")).convert("L")
    histogram = diff.histogram(mask)
    total = sum(histogram)
    return sum(i * n for i, n in enumerate(histogram)) / max(total, 1)


TOP_BAR = (0, 8, WIDTH, 8 + 150)


def top_bars_differ(a, b):
    diff = ImageChops.difference(a.crop(TOP_BAR), b.crop(TOP_BAR)).convert("L")
    return diff.point(lambda v: 255 if v > 24 else 0).getbbox() is not None


def check_resume_and_skin(args):
    """The first start shows how to play, once; Return on the menu after a restart goes on with
    the game, in the skin left."""
    player = Player(args.program, args.resources, args.out, first_start=True)
    screen = PlainScreen()
    size = ("--size", f"{WIDTH}x{HEIGHT}")
    rules = Image.open(os.path.join(args.resources, "res/txt_rules.png")).convert("RGBA")
    try:
        window = player.start(screen, *size)
        # The help's title, where the panel hangs at this size.
        wait_for(lambda: region_matches(shot(screen, args.out, "first-start"), rules, 360, 1120),
                 "how to play on the first start")
        keys(window, "Escape", settle=0.8)
        if region_matches(shot(screen, args.out, "first-start-closed"), rules, 360, 1120):
            raise Failure("Escape did not close how to play")
        keys(window, "Return", settle=1.0)  # a fresh start: the focus is on new game
        dealt = player.wait_settings(lambda v: v.get("KEY_POSITION", ("", ""))[1] != "",
                                     "the dealt game")
        record = json.loads(dealt["KEY_POSITION"][1])
        source, target = neighbour_move(record, most_of_colour=4)
        keys(window, *arrows(40, source), "Return")
        keys(window, *arrows(source, target), "Return", settle=1.0)
        moved = player.wait_settings(
            lambda v: v["KEY_POSITION"][1] != dealt["KEY_POSITION"][1], "the move stored")
        keys(window, "s", settle=0.8)
        player.wait_settings(lambda v: v.get("KEY_SKIN", ("", ""))[1] == "2", "the skin stored")
        left = player.settings()["KEY_POSITION"][1]
        quit_by_keys(window)

        window = player.start(screen, *size)
        time.sleep(0.5)
        if region_matches(shot(screen, args.out, "second-start"), rules, 360, 1120):
            raise Failure("how to play showed again on the second start")
        keys(window, "Return", settle=1.5)  # the focus is on resume
        resumed = shot(screen, args.out, "resumed-by-return")
        if not region_matches(resumed, Image.open(os.path.join(
                args.resources, "res/btn_menu1.png")).convert("RGBA"), 85,
                BOTTOM_BAR_TOP - 75):
            raise Failure("Return on the menu after a restart did not open the play screen")
        if player.settings()["KEY_POSITION"][1] != left:
            raise Failure("Return on the menu after a restart did not resume the stored game")
        if os.path.exists(os.path.join(player.data, "games.txt")):
            raise Failure("the stored game went into the history")
        # A ball is drawn in the second skin.
        board = json.loads(left)
        ball = next(i for i, c in enumerate(board) if c["TYPE"] == 2)
        x, y = board_cell_centre(ball)
        pictures = [Image.open(os.path.join(args.resources, f"res/skin{k}/{board[ball]['NUM']}"
                                            "-hd.png")).convert("RGBA") for k in (1, 2)]
        first, second = (difference(resumed, p, x, y - 3) for p in pictures)
        if not second < first:
            raise Failure(f"the resumed board is not in the skin left (skin 1 {first:.1f}, "
                          f"skin 2 {second:.1f}, resumed-by-return.png)")
        quit_by_keys(window)
    finally:
        screen.close()
        player.remove()


def nearly_full_settings():
    """A settings file holding a game one move from a full board, with no run anywhere: cell 1
    a preview ball, cell 0 a ball beside it."""
    record = []
    for i in range(81):
        r, c = divmod(i, 9)
        record.append({"TYPE": 1 if i in (1, 40, 80) else 2, "NUM": (r + 2 * c) % 8})
    text = json.dumps(record, separators=(",", ":"))
    escaped = "".join(ch if 0x20 < ord(ch) < 0x7f and ch != "%" else f"%{ord(ch):02X}"
                      for ch in text)
    return (f"kovrat-settings 1\nb KEY_RULES_SHOWN 1\ns KEY_LOAD {escaped}\n"
            "i KEY_LOAD_TIME 100\ncount 3\n")


def check_clock_at_game_over(args):
    player = Player(args.program, args.resources, args.out)
    with open(os.path.join(player.data, "settings.txt"), "w") as f:
        f.write(nearly_full_settings())
    screen = PlainScreen()
    try:
        window = player.start(screen, "--size", f"{WIDTH}x{HEIGHT}")
        time.sleep(0.5)
        keys(window, "Return", settle=1.2)  # resume
        # From the centre cell to cell 0, select it, and send it onto the preview ball beside it.
        keys(window, *arrows(40, 0), "Return", "Right", "Return", settle=2.0)
        over = shot(screen, args.out, "over-1")
        time.sleep(3.0)
        later = shot(screen, args.out, "over-2")
        if top_bars_differ(over, later):
            raise Failure("the clock runs on under the game-over panel (over-1, over-2)")
        keys(window, "ctrl+z", settle=2.5)
        undone = shot(screen, args.out, "over-undone")
        time.sleep(2.0)
        going = shot(screen, args.out, "over-undone-later")
        if not top_bars_differ(undone, going):
            raise Failure("after an undo under the game-over panel the clock stands still "
                          "(over-undone, over-undone-later)")
        quit_by_keys(window)
    finally:
        screen.close()
        player.remove()


def expect_wholly_on(screen, window, what):
    x, y, w, h = client_geometry(screen.env, window.id)
    left, right, top, bottom = frame_extents(screen.env, window.id)
    if x - left < 0 or y - top < 0 or x + w + right > screen.width or \
            y + h + bottom > screen.height:
        raise Failure(f"{what}: the window ({w} x {h} at {x}, {y}, framed {left}, {right}, "
                      f"{top}, {bottom}) is not wholly on the {screen.width} x {screen.height} "
                      "screen")
    return x, y, w, h


def check_place(args):
    player = Player(args.program, args.resources, args.out)
    try:
        screen = Screen(1920, 1080)
        try:
            window = player.start(screen)
            first = expect_wholly_on(screen, window, "the first window on 1920 x 1080")
            if first[3] < 1000:
                raise Failure(f"the first window is only {first[3]} high on a 1080 screen")
            # A place of the player's own, then three starts again.
            subprocess.run(["xdotool", "windowsize", "--sync", window.id, "560", "900"],
                           env=screen.env, check=True)
            subprocess.run(["xdotool", "windowmove", "--sync", window.id, "173", "61"],
                           env=screen.env, check=True)
            time.sleep(0.5)
            chosen = client_geometry(screen.env, window.id)
            player.close(window)
            for restart in range(1, 4):
                window = player.start(screen)
                now = client_geometry(screen.env, window.id)
                player.close(window)
                if now != chosen:
                    raise Failure(f"restart {restart}: the window is at {now}, not at {chosen} "
                                  "where it was left")
        finally:
            screen.close()

        # Saved far right on a 1280 x 1024 screen, opened on a 720 x 1280 one.
        screen = Screen(1280, 1024)
        try:
            window = player.start(screen)
            subprocess.run(["xdotool", "windowmove", "--sync", window.id, "690", "40"],
                           env=screen.env, check=True)
            time.sleep(0.5)
            player.close(window)
        finally:
            screen.close()
        screen = Screen(720, 1280)
        try:
            window = player.start(screen)
            expect_wholly_on(screen, window, "a place saved at 1280 x 1024, on 720 x 1280")
            player.close(window)
        finally:
            screen.close()
    finally:
        player.remove()


def check_second_start(args):
    player = Player(args.program, args.resources, args.out)
    screen = Screen(1600, 1000)
    try:
        window = player.start(screen)
        subprocess.run(["xdotool", "windowminimize", "--sync", window.id], env=screen.env,
                       check=True)
        wait_for(lambda: map_state(screen.env, window.id) != "IsViewable", "the window minimised")
        try:
            second = subprocess.run(player.command(), env=screen.env, capture_output=True,
                                    text=True, timeout=20)
        except subprocess.TimeoutExpired:
            raise Failure("a second start did not end")
        if second.returncode != 0 or "already runs" not in second.stdout:
            raise Failure(f"the second start ended with {second.returncode}: {second.stdout!r} "
                          f"{second.stderr!r}")
        wait_for(lambda: map_state(screen.env, window.id) == "IsViewable",
                 "the running window shown again")

        def active():
            r = subprocess.run(["xdotool", "getactivewindow"], env=screen.env,
                               capture_output=True, text=True)
            return r.stdout.strip() == window.id

        wait_for(active, "the running window active")
        r = subprocess.run(["xdotool", "search", "--name", "Kovrat"], env=screen.env,
                           capture_output=True, text=True)
        if r.stdout.split() != [window.id]:
            raise Failure(f"windows named Kovrat after the second start: {r.stdout.split()}")
        player.close(window)
        if os.path.exists(os.path.join(player.data, "kovrat.socket")):
            raise Failure("the socket stayed after the game ended")
    finally:
        screen.close()
        player.remove()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--resources", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--no-running-copy", action="store_true",
                    help="a build without threads: a second start opens a copy of its own")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    try:
        check_place(args)
        if args.no_running_copy:
            print("a build without threads: the second start is not checked")
        else:
            check_second_start(args)
        check_resume_and_skin(args)
        check_clock_at_game_over(args)
    except Failure as e:
        print("FAILED:", e)
        return 1
    print("desktop window: all steps as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
