#!/usr/bin/env python3
"""The browser build against the desktop program, measured in one run.

1. Start-up: navigation to the first menu frame in headless Chromium (a fresh profile each time,
   the site on a plain static server on this machine), against the desktop program's start to
   its first frame in an Xvfb window (--quit-after-first-frame).
2. The selected ball's frame: the main thread's time of a frame while a ball bounces, measured
   in the page around each frame (performance.now()), against the same situation ("pulse") of
   bench_frames on the desktop's renderer code, headless.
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

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from browser import Browser, StaticServer  # noqa: E402

FIRST_FRAME = re.compile(r"first frame after ([0-9.]+) ms")
OLD_SIZES = {"kovrat.wasm": 1.46e6, "kovrat.js": 296e3, "kovrat.data": 4.05e6}


def browser_startup(server, runs):
    times = []
    for _ in range(runs):
        b = Browser(720, 1280)
        try:
            b.navigate(server.url)
            times.append(b.wait_for("Module.kovratFirstFrame", "the first frame", 90))
        finally:
            b.close()
    return times


def browser_selected_frame(server):
    b = Browser(720, 1280)
    try:
        b.navigate(server.url)
        b.wait_for("Module.kovratFirstFrame", "the first frame", 90)
        b.pump(0.5)
        b.click(360, 640)  # new game
        b.pump(1.5)
        cells = b.evaluate("FS.readFile('/data/settings.txt', {encoding: 'utf8'})")
        position = None
        for line in cells.splitlines():
            if " KEY_POSITION " in line:
                import urllib.parse
                position = json.loads(urllib.parse.unquote(line.split(" ", 2)[2]))
        ball = next(i for i, c in enumerate(position) if c["TYPE"] == 2)
        row, col = divmod(ball, 9)
        b.click(48 + 78 * col, 197 + 78 * row)  # the centre of its cell
        b.pump(0.5)
        b.evaluate("Module.kovratFrames.length = 0")
        b.pump(3.0)
        return b.evaluate("Module.kovratFrames")
    finally:
        b.close()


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
    ap.add_argument("--runs", type=int, default=3)
    args = ap.parse_args()

    print("site size (bytes: served, gzip -9; ratio of served to the first browser build's)")
    for name in ("kovrat.wasm", "kovrat.js", "kovrat.data"):
        data = open(os.path.join(args.site, name), "rb").read()
        packed = len(gzip.compress(data, 9))
        print(f"  {name:12} {len(data):9d} {packed:9d}   {len(data) / OLD_SIZES[name]:.2f}x")

    server = StaticServer(args.site)
    try:
        web_start = browser_startup(server, args.runs)
        frames = browser_selected_frame(server)
    finally:
        server.close()
    desk_start = desktop_startup(args.program, args.resources, args.runs)
    desk_pulse = desktop_pulse_frame(args.frames)

    w, d = statistics.median(web_start), statistics.median(desk_start) if desk_start else None
    print("start-up to the first menu frame (median ms of %d)" % args.runs)
    print(f"  browser {w:8.1f}   desktop {d:8.1f}   browser/desktop {w / d:.2f}x" if d else
          f"  browser {w:8.1f}   desktop: no figure (no Xvfb?)")
    fw = statistics.mean(frames) if frames else float("nan")
    print("a selected ball's frame, main thread (mean ms)")
    print(f"  browser {fw:8.3f} ({len(frames)} frames)   desktop {desk_pulse:8.3f}   "
          f"browser/desktop {fw / desk_pulse:.2f}x" if desk_pulse else
          f"  browser {fw:8.3f}   desktop: no figure")
    return 0


if __name__ == "__main__":
    sys.exit(main())
