#!/usr/bin/env python3
"""The desktop program started again and again, as a player starts it, under a window manager
(openbox) on Xvfb.

The window's place: the first window and its frame fit on a 1920 x 1080 screen; a place the
player chose is kept to the pixel over three restarts; a place saved on a 1280 x 1024 screen
opens wholly on a 720 x 1280 one. A second start while the game runs brings the running window
to the front (out of being minimised) and opens no other.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from xdisplay import Display, Failure, Window, stop, wait_for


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

    def __init__(self, program, resources, out):
        self.program, self.resources, self.out = program, resources, out
        self.data = tempfile.mkdtemp(prefix="kovrat-e2e-desktop-")
        self.starts = 0

    def command(self):
        return [self.program, "--data-dir", self.data, "--renderer", "software",
                "--resources", self.resources]

    def start(self, screen):
        self.starts += 1
        log = open(os.path.join(self.out, f"start-{self.starts}.txt"), "w")
        window = Window(screen.display, self.command(), stdout=log, stderr=subprocess.STDOUT)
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
    except Failure as e:
        print("FAILED:", e)
        return 1
    print("desktop window: all steps as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
