#!/usr/bin/env python3
"""Plays the browser build in Debian's headless Chromium, served by a plain static server.

At 720 x 1280: the menu, New Game, a move by mouse. Then at a phone's viewport (390 x 844, three
device pixels to the CSS pixel, touch): a move by touch; a reload in the middle of play, with no
pause first, and the tab closed and the page opened again in a new one: after each, Resume shows
the same board, score and clock (the clock within the second it was at). A second tab takes the
game over from the first, which stops saving and says so, and the first one's Play here takes it
back with the second one's move. The picture of the board shared from the pause panel (a download
here) with its notice; the full screen button; a start with the server stopped (the site's offline
copy). No uncaught exception and no console error on the way. The screenshots stay in --out;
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
# The bars keep to the top and the bottom edge and the board is centred between them: of the
# height the play screen's column (8 + 150 + 702 + 16 + 150 + 8) leaves, half lies above it.
DROP = (1280 - 1034) / 2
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
    top = 1280 - 8 - 150 - DROP
    left = (720 - 9 * CELL) / 2
    return left + CELL / 2 + CELL * col, top - CELL / 2 - CELL * row


BAR_TOP = 8 + 150  # the bottom bar's top edge: the bar keeps to the bottom
BOARD = ((720 - 9 * CELL) / 2, 1280 - 8 - 150 - DROP - 9 * CELL, (720 + 9 * CELL) / 2,
         1280 - 8 - 150 - DROP)
# The score and the best score on the top bar, inset: the keyboard's cursor on a top row's cell
# reaches a little over the bar's edge.
SCORES = ((0, 1280 - 150 + 12, 250, 1280 - 8), (470, 1280 - 150 + 12, 720, 1280 - 8))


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


def clock_check(stored, clock, since, left, what):
    """The clock stored when the page went away is the one it was at then: `clock` seconds at
    the moment `since`, run on until `left` (times measured here, to within a pump; the stored
    clock counts whole seconds)."""
    expected = clock + (left - since)
    got = int(stored.get("KEY_POSITION_TIME", "0"))
    if abs(got - expected) > 1.3:
        raise Failure(f"the clock after {what} is {got} s; it was at {expected:.1f} s")


def same_game(after, before, what):
    for key in ("KEY_POSITION", "KEY_POSITION_NEXT", "KEY_POSITION_SCORE", "KEY_LOAD",
                "KEY_CURSCORE"):
        if after.get(key) != before.get(key):
            raise Failure(f"{key} after {what} is not the one before it")


def board_check(layout, dpr, before, after, what):
    """Cell by cell, the middle of each (the keyboard's cursor draws on the cells' corners), and
    the score and best score on the top bar (the clock beside them runs on)."""
    for index in range(81):
        x, y = cell_centre(index)
        r = CELL * 0.3
        if differs(before, after, scaled(layout, dpr, (x - r, y - r, x + r, y + r))):
            raise Failure(f"cell {index} after {what} differs from the one before it")
    for box in SCORES:
        if differs(before, after, scaled(layout, dpr, box)):
            raise Failure(f"the score or best score after {what} differs from before")


def resume_from_menu(browser, layout, name, shot):
    """The menu's Resume, then the pause panel at once and its stored clock, then the game on;
    the board's picture and the clock stored by the pause."""
    browser.tap(*layout.point(360, 510))  # resume
    browser.pump(0.3)
    browser.tap(*layout.point(85, BAR_TOP - 75))  # the menu button: the pause panel
    browser.pump(0.5)
    paused = settings(browser)
    shot(name + "-paused")
    browser.tap(*layout.point(360, 950))  # the panel's resume
    going = time.time()
    browser.pump(0.6)
    return shot(name), int(paused["KEY_POSITION_TIME"]), going


def play(browser, server, out, docs):
    shots = {}

    def shot(name):
        shots[name] = browser.screenshot(os.path.join(out, name + ".png"))
        return shots[name]

    layout = Layout(720, 1280)
    browser.navigate(server.url)
    wait_running(browser)
    shot("01-menu")
    browser.click(*layout.point(360, 640))  # new game
    dealt = wait_settings(browser, lambda v: v.get("KEY_POSITION"), "the dealt game")
    browser.pump(0.6)  # the slide-in
    shot("02-dealt")
    position = json.loads(dealt["KEY_POSITION"])
    if sum(1 for c in position if c["TYPE"] == 2) != 6:
        raise Failure("the new game was not dealt six balls")

    moved = play_move(browser, dealt, lambda x, y: browser.click(*layout.point(x, y)), "mouse")
    browser.pump(0.8)
    shot("03-moved-by-mouse")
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
    at_move = time.time()
    browser.pump(3.0)  # the clock runs on
    playing = shot("04-moved-by-touch")
    if docs:
        shot_docs(browser, docs, "web-390x844", (390, 844))

    # A reload in the middle of play, with no pause first: the page's last write is the clock.
    left = time.time()
    browser.reload()
    wait_running(browser)
    shot("05-menu-after-reload")
    reloaded = settings(browser)
    same_game(reloaded, touched, "the reload")
    clock_check(reloaded, int(touched["KEY_POSITION_TIME"]), at_move, left, "the reload")
    board, clock, going = resume_from_menu(browser, layout, "06-resumed", shot)
    board_check(layout, dpr, playing, board, "the reload")
    if not 0 <= clock - int(reloaded["KEY_POSITION_TIME"]) <= 1:
        raise Failure("the clock after the reload does not go on from the one stored")

    # The tab closed in the middle of play, and the page opened again in a new one.
    browser.pump(2.4)
    playing = shot("07-before-closing")
    left = time.time()
    browser.close_tab(browser.tab)
    tab = browser.open_tab(server.url, width, height, dpr, touch=True)
    wait_running(browser)
    reopened = settings(browser)
    same_game(reopened, touched, "closing the tab")
    clock_check(reopened, clock, going, left, "closing the tab")
    board, _, _ = resume_from_menu(browser, layout, "08-reopened", shot)
    board_check(layout, dpr, playing, board, "closing the tab")

    two_tabs(browser, server, layout, tab, shot)
    share(browser, layout, out, shot)
    full_screen(browser, shot)
    offline(browser, server, layout, shot)


def press_element(tab, selector):
    """A tap on an element of the page itself (not the game's canvas), at its middle."""
    box = tab.evaluate(f"(() => {{ const r = document.querySelector('{selector}')"
                       ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2,"
                       " r.width]; })()")
    if not box or box[2] <= 0:
        raise Failure(f"{selector} is not on the page")
    tab.tap(box[0], box[1])


def two_tabs(browser, server, layout, first, shot):
    """A second tab takes the game over: the first writes what it holds, stops saving and says
    where the game went on; the second plays on from there. The first one's Play here takes it
    back, with the second one's move."""
    width, height, dpr = PHONE
    second = browser.open_tab(server.url, width, height, dpr, touch=True)
    wait_running(browser)
    first.wait_for("!Module.kovratSaves() && !document.getElementById('elsewhere').hidden",
                   "the first tab giving the game up", 15)
    if not second.evaluate("Module.kovratSaves()"):
        raise Failure("the tab that took the game over does not save")
    handed = settings(first)
    taken = settings(second)
    same_game(taken, handed, "the hand-over to another tab")
    if taken.get("KEY_POSITION_TIME") != handed.get("KEY_POSITION_TIME"):
        raise Failure("the clock the first tab stored did not reach the second")
    browser.use(first)
    shot("09-first-tab-gave-up")
    browser.use(second)
    resume_from_menu(browser, layout, "10-second-tab", shot)
    moved = play_move(browser, taken, lambda x, y: browser.tap(*layout.point(x, y)),
                      "touch in the second tab")
    wait_stored(browser)
    if settings(first).get("KEY_POSITION") == moved["KEY_POSITION"]:
        raise Failure("the first tab wrote the second one's move")

    browser.use(first)
    with first.navigation("Play here"):
        press_element(first, "#here")  # Play here: the page again
    wait_running(browser)
    second.wait_for("!Module.kovratSaves() && !document.getElementById('elsewhere').hidden",
                    "the second tab giving the game back", 15)
    back = settings(first)
    if back.get("KEY_POSITION") != moved["KEY_POSITION"]:
        raise Failure("the tab that took the game back has not the other one's move")
    browser.close_tab(second)
    browser.use(first)
    shot("11-taken-back")
    resume_from_menu(browser, layout, "12-playing-again", shot)


def share(browser, layout, out, shot):
    """The board's picture from the pause panel: a download in this browser (headless Chromium
    has no share sheet for files), with its notice."""
    folder = os.path.join(out, "downloads")
    os.makedirs(folder, exist_ok=True)
    for old in os.listdir(folder):
        os.remove(os.path.join(folder, old))
    browser.call("Page.setDownloadBehavior", behavior="allow", downloadPath=folder)
    browser.tap(*layout.point(85, BAR_TOP - 75))  # the pause panel
    browser.pump(0.6)
    browser.tap(*layout.point(250, 692))  # share
    picture = os.path.join(folder, "kovrat-score.jpg")
    end = time.time() + 20
    while not os.path.exists(picture) or os.path.getsize(picture) == 0:
        if time.time() > end:
            raise Failure("the shared picture was never downloaded")
        browser.pump(0.1)
    browser.pump(0.4)
    shot("13-shared")
    image = Image.open(picture)
    if image.format != "JPEG" or image.size[0] < 300 or image.size[1] < 500:
        raise Failure(f"the shared picture is a {image.format} of {image.size}")
    if not any("Picture saved to your downloads" in line for line in browser.console_lines()):
        raise Failure("the download was not told")


def full_screen(browser, shot):
    """The button in the corner of a touch screen asks for full screen, and comes back when the
    page leaves it."""
    visible = "!document.getElementById('fullscreen').hidden"
    browser.wait_for(visible, "the full screen button on a touch screen", 5)
    press_element(browser, "#fullscreen")
    browser.wait_for("!!document.fullscreenElement", "full screen", 10)
    browser.pump(0.8)
    shot("14-full-screen")
    if browser.evaluate(visible):
        raise Failure("the full screen button stays in full screen")
    browser.evaluate("document.exitFullscreen()", await_promise=True)
    browser.wait_for(visible, "the full screen button back out of full screen", 10)


def offline(browser, server, layout, shot):
    """After the first visit the site's own copy serves every file: the page starts with the
    server stopped, and the game is there."""
    browser.wait_for("navigator.serviceWorker && navigator.serviceWorker.controller !== null",
                     "the offline copy of the site", 30)
    before = settings(browser)
    server.close()
    browser.reload()
    wait_running(browser)
    shot("15-offline-menu")
    same_game(settings(browser), before, "starting with no network")
    browser.tap(*layout.point(360, 510))  # resume
    browser.pump(0.6)
    shot("16-offline-playing")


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
