#!/usr/bin/env python3
"""The browser build against the desktop program, measured in one run.

1. Start-up: navigation to the first menu frame in headless Chromium (a fresh profile each time,
   the site on a plain static server on this machine), against the desktop program's start to
   its first frame in an Xvfb window (--quit-after-first-frame).
2. A selected ball, hopping with nothing else moving, at 720 x 1280: the page's main thread
   against the desktop program's (build-release, in an Xvfb window, its renderer as it chooses),
   as shares of one core over the same span: in the browser the game's own frames (timed in the
   page around each frame with performance.now()) and all the page's main-thread work
   (Chromium's TaskDuration: the game, the browser's own work for the canvas), on the desktop
   the main thread's CPU time. Also the mean main-thread time of one of the page's frames
   against the same situation ("pulse") of bench_frames, headless.
3. The site's size: wasm, JS and data, as served and compressed (gzip -9), against the figures of
   the first browser build that was tried (wasm 1.46 MB, JS 296 KB, resources 4.05 MB).
Ratios are browser / desktop (or / the old figure); lower is better.
"""
import argparse
import gzip
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, HERE)
from browser import Browser, StaticServer  # noqa: E402
from window_bench import Running  # noqa: E402
from xdisplay import Display  # noqa: E402

FIRST_FRAME = re.compile(r"first frame after ([0-9.]+) ms")
OLD_SIZES = {"kovrat.wasm": 1.46e6, "kovrat.js": 296e3, "kovrat.data": 4.05e6}


def browser_startup(server, runs):
    times = []
    for _ in range(runs):
        b = Browser(720, 1280)
        try:
            b.navigate(server.url)
            times.append(b.wait_for("typeof Module !== 'undefined' && Module.kovratFirstFrame", "the first frame", 90))
        finally:
            b.close()
    return times


def metrics(b):
    return {m["name"]: m["value"] for m in b.call("Performance.getMetrics")["metrics"]}


def browser_selected(server, seconds):
    """The page's frames and its main thread's share of a core while a selected ball hops."""
    b = Browser(720, 1280)
    try:
        b.navigate(server.url)
        b.wait_for("typeof Module !== 'undefined' && Module.kovratFirstFrame", "the first frame",
                   90)
        b.call("Performance.enable")
        b.pump(0.5)
        b.click(360, 640)  # new game
        b.pump(1.5)
        cells = b.evaluate("FS.readFile('/data/settings.txt', {encoding: 'utf8'})")
        position = None
        for line in cells.splitlines():
            if " KEY_POSITION " in line:
                position = json.loads(urllib.parse.unquote(line.split(" ", 2)[2]))
        ball = next(i for i, c in enumerate(position) if c["TYPE"] == 2)
        row, col = divmod(ball, 9)
        b.click(48 + 78 * col, 197 + 78 * row)  # the centre of its cell
        b.pump(1.0)  # past the touch flash
        b.evaluate("Module.kovratFrames.length = 0")
        m0, t0 = metrics(b), time.monotonic()
        b.pump(seconds)
        m1, t1 = metrics(b), time.monotonic()
        frames = b.evaluate("Module.kovratFrames")
        span = t1 - t0
        return {"frames": frames, "game": 100.0 * sum(frames) / 1000.0 / span,
                "page": 100.0 * (m1["TaskDuration"] - m0["TaskDuration"]) / span}
    finally:
        b.close()


def desktop_selected(program, resources, counter, seconds):
    """The desktop program's main thread while a selected ball hops: its share of a core, and
    its time a frame presented (counted by the preloaded counter, when there is one)."""
    args = argparse.Namespace(program=program, resources=resources, counter=counter)
    display = Display()
    try:
        with tempfile.TemporaryDirectory() as data:
            game = Running(args, display, data, renderer="auto")
            try:
                time.sleep(1.5)
                game.click(360, 640)  # new game
                time.sleep(2.5)
                game.select_a_ball()
                time.sleep(1.0)  # past the touch flash
                cost = game.idle(seconds)
                per_frame = 10.0 * cost.main * seconds / cost.frames if cost.frames else None
                return cost.main, per_frame
            finally:
                game.close(10)
    finally:
        display.close()


def desktop_startup(program, resources, runs):
    times = []
    with tempfile.TemporaryDirectory() as data:
        command = ["xvfb-run", "-a", "-s", "-screen 0 1280x1400x24", program, "--data-dir", data,
                   "--size", "720x1280", "--resources", resources, "--quit-after-first-frame"]
        subprocess.run(command, capture_output=True, text=True, timeout=120)  # uncounted
        for _ in range(runs):
            out = subprocess.run(command, capture_output=True, text=True, timeout=120).stdout
            m = FIRST_FRAME.search(out)
            if m:
                times.append(float(m.group(1)))
    return times


def desktop_pulse_frame(frames):
    out = subprocess.run([frames, "--benchmark_min_time=0.05"], capture_output=True, text=True,
                         timeout=900).stdout
    in_table = False
    for line in out.splitlines():
        if "720 x 1280" in line:
            in_table = True
        parts = line.split()
        if in_table and parts and parts[0] == "pulse":
            return float(parts[3])  # the retained drawing's mean, ms
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--site", required=True)
    ap.add_argument("--program", required=True)
    ap.add_argument("--resources", required=True)
    ap.add_argument("--frames", required=True)
    ap.add_argument("--counter", help="present_counter, preloaded into the desktop program to "
                    "count its frames")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--seconds", type=float, default=5.0, help="the span a selected ball is timed")
    args = ap.parse_args()

    print("site size (bytes: served, gzip -9; ratio of served to the first browser build's)")
    for name in ("kovrat.wasm", "kovrat.js", "kovrat.data"):
        data = open(os.path.join(args.site, name), "rb").read()
        packed = len(gzip.compress(data, 9))
        print(f"  {name:12} {len(data):9d} {packed:9d}   {len(data) / OLD_SIZES[name]:.2f}x")

    server = StaticServer(args.site)
    try:
        web_start = browser_startup(server, args.runs)
        selected = browser_selected(server, args.seconds)
    finally:
        server.close()
    desk_start = desktop_startup(args.program, args.resources, args.runs)
    desk_selected, desk_frame = desktop_selected(args.program, args.resources, args.counter,
                                                 args.seconds)
    desk_pulse = desktop_pulse_frame(args.frames)
    frames = selected["frames"]

    w, d = statistics.median(web_start), statistics.median(desk_start) if desk_start else None
    print("start-up to the first menu frame (median ms of %d)" % args.runs)
    print(f"  browser {w:8.1f}   desktop {d:8.1f}   browser/desktop {w / d:.2f}x" if d else
          f"  browser {w:8.1f}   desktop: no figure (no Xvfb?)")
    print("a selected ball hopping, main thread (share of one core over %.0f s)" % args.seconds)
    print(f"  browser: the game's frames {selected['game']:5.1f} %, all of the page "
          f"{selected['page']:5.1f} %   desktop {desk_selected:5.1f} %   "
          f"browser/desktop {selected['game'] / desk_selected:.2f}x (game), "
          f"{selected['page'] / desk_selected:.2f}x (page)" if desk_selected else
          f"  browser: the game's frames {selected['game']:5.1f} %, all of the page "
          f"{selected['page']:5.1f} %   desktop: not a tick")
    fw = statistics.mean(frames) if frames else float("nan")
    if desk_frame:
        print("a selected ball's frame, main thread (mean ms a frame presented)")
        print(f"  browser {fw:8.3f} ({len(frames)} frames)   desktop program {desk_frame:8.3f}   "
              f"browser/desktop {fw / desk_frame:.2f}x")
    print("a selected ball's frame, main thread (mean ms), against the headless frame table")
    print(f"  browser {fw:8.3f} ({len(frames)} frames)   desktop {desk_pulse:8.3f}   "
          f"browser/desktop {fw / desk_pulse:.2f}x" if desk_pulse else
          f"  browser {fw:8.3f}   desktop: no figure")
    return 0


if __name__ == "__main__":
    sys.exit(main())
