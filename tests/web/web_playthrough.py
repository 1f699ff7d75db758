#!/usr/bin/env python3
"""Plays the browser build in Debian's headless Chromium, served by a plain static server.

At 720 x 1280: the menu, New Game, a move by mouse. Then at a phone's viewport (390 x 844, three
device pixels to the CSS pixel, touch): a move by touch, the pause panel (the clock stops and is
stored), a reload of the page, Resume: the board, score and clock must be those before the
reload. No uncaught exception and no console error on the way. The screenshots stay in --out;
with --docs the README's two pictures are written there too.
"""
import argparse
import json
import os
import sys
import time
import urllib.parse

from PIL import Image, ImageChops

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, Failure, StaticServer  # noqa: E402

CELL = 78
PHONE = (390, 844, 3.0)


class Layout:
    """Design units to the page's CSS pixels: 720 units wide, laid out 1280 tall at most and
    centred (both viewports here give the 1280-unit layout)."""

    def __init__(self, width, height):
        self.scale = min(width / 720.0, height / 1280.0)
        self.left = (width - 720 * self.scale) / 2
        self.top = (height - 1280 * self.scale) / 2

    def point(self, x, y):
        return self.left + x * self.scale, self.top + (1280 - y) * self.scale

    def box(self, left, bottom, right, top):
        """A design rectangle as a box of screenshot pixels at `dpr` pixels per CSS pixel."""
        x0, y0 = self.point(left, top)
        x1, y1 = self.point(right, bottom)
        return x0, y0, x1, y1


def cell_centre(index):
    row, col = divmod(index, 9)
    top = 1280 - 8 - 150
    left = (720 - 9 * CELL) / 2
    return left + CELL / 2 + CELL * col, top - CELL / 2 - CELL * row


BAR_TOP = 1280 - 24 - 150 - 9 * CELL  # the bottom bar's top edge
BOARD = ((720 - 9 * CELL) / 2, 1280 - 8 - 150 - 9 * CELL, (720 + 9 * CELL) / 2, 1280 - 8 - 150)
# Inset: the keyboard's cursor on a top row's cell reaches a little over the bar's edge.
TOP_BAR = (0, 1280 - 150 + 12, 720, 1280 - 8)


def settings(browser):
    text = browser.evaluate(
        "(() => { try { return FS.readFile('/data/settings.txt', {encoding: 'utf8'}); }"
        " catch (e) { return ''; } })()")
    values = {}
    for line in (text or "").splitlines()[1:]:
        if line.startswith("count "):
            continue
        kind, key, value = line.split(" ", 2)
        values[urllib.parse.unquote(key)] = urllib.parse.unquote(value)
    return values


def wait_settings(browser, condition, what, timeout=30.0):
    end = time.time() + timeout
    while True:
        values = settings(browser)
        if condition(values):
            return values
        if time.time() > end:
            raise Failure(f"the stored game never showed {what}")
        browser.pump(0.1)


def wait_stored(browser):
    browser.wait_for("Module.kovratDataStored()", "the copy of the data folder to IndexedDB", 30)


def wait_running(browser):
    browser.wait_for("typeof Module !== 'undefined' && Module.calledRun === true",
                     "the game's start", 90)
    browser.pump(0.8)  # the first frames: the menu drawn


def a_move(position):
    """A ball with a free neighbour (a route of one step), as (from, to)."""
    for source, cell in enumerate(position):
        if cell["TYPE"] != 2:
            continue
        row, col = divmod(source, 9)
        for dr, dc in ((0, 1), (0, -1), (1, 0), (-1, 0)):
            r, c = row + dr, col + dc
            if 0 <= r < 9 and 0 <= c < 9 and position[r * 9 + c]["TYPE"] != 2:
                return source, r * 9 + c
    raise Failure("no ball with a free neighbour")


def play_move(browser, stored, press, how):
    """A ball sent one step by pressing it and then its goal; the stored game after the move."""
    source, target = a_move(json.loads(stored["KEY_POSITION"]))
    press(*cell_centre(source))
    browser.pump(0.3)
    press(*cell_centre(target))
    return wait_settings(browser, lambda v: v.get("KEY_POSITION") != stored["KEY_POSITION"],
                         f"the move by {how}")


def differs(a, b, box):
    """Whether two screenshots differ in the box by more than the few levels that the same
    picture drawn after a resize and after a fresh start may differ by (seen: 56 at most)."""
    box = tuple(int(round(v)) for v in box)
    diff = ImageChops.difference(a.crop(box), b.crop(box)).convert("L")
    return diff.point(lambda v: 255 if v > 96 else 0).getbbox() is not None


def scaled(layout, dpr, box):
    return tuple(v * dpr for v in layout.box(*box))


def play(browser, server, out, docs):
    shots = {}

    def shot(name):
        shots[name] = browser.screenshot(os.path.join(out, name + ".png"))
        return shots[name]

    layout = Layout(720, 1280)
    browser.navigate(server.url)
    wait_running(browser)
    shot("1-menu")
    browser.click(*layout.point(360, 640))  # new game
    dealt = wait_settings(browser, lambda v: v.get("KEY_POSITION"), "the dealt game")
    browser.pump(0.6)  # the slide-in
    shot("2-dealt")
    position = json.loads(dealt["KEY_POSITION"])
    if sum(1 for c in position if c["TYPE"] == 2) != 6:
        raise Failure("the new game was not dealt six balls")

    moved = play_move(browser, dealt, lambda x, y: browser.click(*layout.point(x, y)), "mouse")
    browser.pump(0.8)
    shot("3-moved-by-mouse")
    if docs:
        shot_docs(browser, docs, "web-720x1280", (360, 640))

    # The phone: the page resizes, and plays by touch.
    width, height, dpr = PHONE
    browser.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                 deviceScaleFactor=dpr, mobile=True)
    browser.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    layout = Layout(width, height)
    browser.pump(0.6)
    touched = play_move(browser, moved, lambda x, y: browser.tap(*layout.point(x, y)), "touch")
    browser.pump(2.2)  # the clock runs on
    shot("4-moved-by-touch")
    if docs:
        shot_docs(browser, docs, "web-390x844", (390, 844))

    browser.tap(*layout.point(85, BAR_TOP - 75))  # the menu button: the pause panel
    browser.pump(0.8)
    paused = shot("5-paused")
    before = wait_settings(browser, lambda v: v.get("KEY_LOAD_TIME") not in (None, "0"),
                           "the clock stored at the pause")
    wait_stored(browser)
    if before["KEY_POSITION"] != touched["KEY_POSITION"]:
        raise Failure("the position changed while paused")

    browser.reload()
    wait_running(browser)
    shot("6-menu-after-reload")
    browser.tap(*layout.point(360, 510))  # resume
    browser.pump(0.4)
    browser.tap(*layout.point(85, BAR_TOP - 75))  # and pause again, before the clock moves
    browser.pump(0.8)
    shown = shot("7-resumed-and-paused")
    after = settings(browser)
    for key in ("KEY_POSITION", "KEY_LOAD", "KEY_CURSCORE"):
        if after.get(key) != before.get(key):
            raise Failure(f"{key} after the reload is not the one before it")
    if int(after.get("KEY_LOAD_TIME", "0")) < int(before["KEY_LOAD_TIME"]):
        raise Failure("the clock went back at the reload")
    # The score and the clock on the top bar, and the board, under the same pause panel.
    if differs(paused, shown, scaled(layout, dpr, TOP_BAR)):
        raise Failure("the top bar (score, best, clock) after the reload differs from before")
    browser.tap(*layout.point(360, 950))  # the panel's resume
    browser.pump(0.6)
    board = shot("8-resumed-board")
    # Cell by cell, the middle of each: the keyboard's cursor (at the last tap before, at the
    # centre after a resume) draws on the cells' corners.
    for index in range(81):
        x, y = cell_centre(index)
        r = CELL * 0.3
        if differs(shots["4-moved-by-touch"], board, scaled(layout, dpr, (x - r, y - r, x + r, y + r))):
            raise Failure(f"cell {index} after the reload differs from the one before it")


def shot_docs(browser, folder, name, size):
    """The README's picture, at the size it is shown (the phone's at its CSS size)."""
    os.makedirs(folder, exist_ok=True)
    picture = browser.screenshot().resize(size, Image.LANCZOS)
    picture.save(os.path.join(folder, name + ".png"), optimize=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--site", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--docs", help="also write the README's pictures to this folder")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for old in os.listdir(args.out):
        if old.endswith(".png"):
            os.remove(os.path.join(args.out, old))
    server = StaticServer(args.site)
    log = open(os.path.join(args.out, "chromium.log"), "w")
    browser = None
    try:
        browser = Browser(720, 1280, log=log)
        play(browser, server, args.out, args.docs)
        browser.pump(0.3)
        problems = browser.problems()
        if problems:
            raise Failure("the page reported: " + "; ".join(problems[:5]))
    except Failure as e:
        if browser:
            with open(os.path.join(args.out, "console.txt"), "w") as f:
                f.write("\n".join(browser.console_lines()) + "\n")
        print("FAILED:", e)
        return 1
    finally:
        if browser:
            browser.close()
        server.close()
        log.close()
    print("web playthrough: all steps as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
