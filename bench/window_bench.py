#!/usr/bin/env python3
"""Start-up, memory and idle cost of the desktop program in a real X window (its own Xvfb).

1. Start-up: the game with --quit-after-first-frame against bench/bare_window (a bare SDL window
   with the same renderer settings that clears and presents once). Each prints the time from the
   start of main to its first presented frame; the runs alternate, and the medians and their ratio
   are reported, with the peak resident memory of each (from the rusage of wait4). The bare window
   runs a second time without a compose table for its input method, as the game opens its own:
   the game against that shows what it adds to SDL's own set-up (not a target).
2. Idle: the game left alone for a while on the menu, and on a play screen with no ball selected;
   the CPU time it uses over that while (utime + stime from /proc/<pid>/stat) as a share of one
   core.
3. A selected ball, hopping with nothing else moving (a player who is thinking): the same share,
   with the software renderer and with --renderer auto, against the old drawing (--full-redraw).
4. Whole moves: a ball selected, then an empty cell tapped; the main thread's CPU time from that
   tap until the screen is still again (the walk, its touch flash, the coming balls, any burst),
   a mean over a few moves, against the old drawing.
5. The walk and the busy frame (a walk during nine bursts) frame by frame: bench_frames --window
   plays the frame benchmarks' staged board in a window of this display with the software
   renderer, old drawing and retained drawing in turn, and prints its table.

Only reports; the targets are printed next to the numbers.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from xdisplay import HEIGHT, WIDTH, Display, Failure, Window  # noqa: E402

START_RATIO_TARGET = 1.1
MEMORY_RATIO_TARGET = 1.8
# Share of one core while nothing moves. The CPU times come in clock ticks (10 ms: 0.1 % of a
# core over 10 s), so 0 % on the menu means not one tick over the whole span.
IDLE_TARGET_PERCENT = {"menu": 0.0, "play screen, no ball selected": 1.0}
SELECTED_TARGET_PERCENT = 5.0
MOVE_RATIO_TARGET = 0.35
# Where the cells of the board are in the window (pixels, origin top-left): 78 apart.
CELL_X0, CELL_Y0, CELL_STEP = 48, 197, 78
FIRST_FRAME = re.compile(r"first frame after ([0-9.]+) ms")


def run_once(command, env):
    """Runs a program to its end; its first-frame time in ms and its peak resident set in KiB."""
    proc = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            text=True)
    out = proc.stdout.read()
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    proc.stdout.close()
    m = FIRST_FRAME.search(out)
    if proc.returncode != 0 or not m:
        raise Failure(f"{command[0]} exited with {proc.returncode} and printed {out!r}")
    return float(m.group(1)), usage.ru_maxrss


def game_command(args, data_dir, *extra, renderer="software"):
    return [args.program, "--data-dir", data_dir, "--size", f"{WIDTH}x{HEIGHT}", "--renderer",
            renderer, "--resources", args.resources, *extra]


def startup(args, display, data_dir):
    game = game_command(args, data_dir, "--quit-after-first-frame")
    bare = [args.bare, "--size", f"{WIDTH}x{HEIGHT}"]
    # The game opens its window's input method without a compose table (it takes no typed text);
    # the bare window with the same set-aside shows what the game itself adds to SDL's set-up.
    no_compose = dict(display.env, XCOMPOSEFILE="/dev/null")
    programs = (("bare", bare, display.env), ("game", game, display.env),
                ("bare, no compose table", bare, no_compose))
    # One run of each first, uncounted: the game writes its settings and device id, and both
    # find their libraries and pictures in the page cache from then on.
    for _, command, env in programs:
        run_once(command, env)
    times = {name: [] for name, _, _ in programs}
    memory = {name: [] for name, _, _ in programs}
    for _ in range(args.runs):
        for name, command, env in programs:
            ms, rss = run_once(command, env)
            times[name].append(ms)
            memory[name].append(rss)
    return times, memory


def cpu_seconds(stat_path):
    """utime + stime of a /proc/.../stat file, in seconds."""
    with open(stat_path) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime are fields 14 and 15 of the whole line; 3 is the first after the name.
    ticks = int(fields[11]) + int(fields[12])
    return ticks / os.sysconf("SC_CLK_TCK")


def main_thread_switches(pid):
    total = 0
    with open(f"/proc/{pid}/task/{pid}/status") as f:
        for line in f:
            if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                total += int(line.split()[1])
    return total


class Running(Window):
    """The game in a window, for the idle measurements."""

    def __init__(self, args, display, data_dir, *extra, renderer="software"):
        super().__init__(display, game_command(args, data_dir, *extra, renderer=renderer),
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def screen(self):
        """The window's pixels: (width, height, RGB bytes)."""
        out = subprocess.run(["import", "-window", self.id, "-depth", "8", "ppm:-"], env=self.env,
                             capture_output=True, check=True).stdout
        # P6, width, height, maxval, then the pixels.
        fields, pos = [], 0
        while len(fields) < 4:
            while out[pos:pos + 1].isspace():
                pos += 1
            end = pos
            while not out[end:end + 1].isspace():
                end += 1
            fields.append(out[pos:end])
            pos = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise Failure(f"unexpected screenshot format {fields!r}")
        return int(fields[1]), int(fields[2]), out[pos + 1:]

    def select_a_ball(self):
        """Taps a cell that holds a ball (a grown one reaches well beyond a cell's middle, where an
        empty cell shows its plain fill and a coming ball is still small); returns the window
        position of an empty cell, or None."""
        width, _, rgb = self.screen()

        def pixel(x, y):
            i = 3 * (y * width + x)
            return rgb[i], rgb[i + 1], rgb[i + 2]

        empty, ball, free = None, None, None
        for row in range(9):
            for column in range(9):
                x, y = CELL_X0 + CELL_STEP * column, CELL_Y0 + CELL_STEP * row
                samples = [pixel(x + dx, y + dy) for dx, dy in ((20, 0), (-20, 0), (0, 20))]
                if empty is None:
                    empty = pixel(x + 30, y + 30)  # a corner of a cell: its fill
                differences = [sum(abs(a - b) for a, b in zip(p, empty)) for p in samples]
                if ball is None and all(d > 60 for d in differences):
                    ball = (x, HEIGHT - y)
                elif free is None and all(d < 40 for d in differences + [
                        sum(abs(a - b) for a, b in zip(pixel(x, y), empty))]):
                    free = (x, HEIGHT - y)
        if ball is None:
            raise Failure("no ball found on the board")
        self.click(*ball)
        return free

    def idle(self, seconds):
        """Over the time given: the CPU time of the whole process and of its main thread as a
        share of one core, and the main thread's wake-ups a second."""
        pid = self.proc.pid
        process, thread = f"/proc/{pid}/stat", f"/proc/{pid}/task/{pid}/stat"
        c0, m0, s0 = cpu_seconds(process), cpu_seconds(thread), main_thread_switches(pid)
        t0 = time.monotonic()
        time.sleep(seconds)
        c1, m1, s1 = cpu_seconds(process), cpu_seconds(thread), main_thread_switches(pid)
        t1 = time.monotonic()
        if self.proc.poll() is not None:
            raise Failure("the game exited while idle")
        span = t1 - t0
        return 100.0 * (c1 - c0) / span, 100.0 * (m1 - m0) / span, (s1 - s0) / span


def idle_costs(args, display, data_dir):
    results = {}
    game = Running(args, display, data_dir)
    try:
        time.sleep(args.settle)
        results["menu"] = game.idle(args.idle_seconds)
    finally:
        game.close(10)
    game = Running(args, display, data_dir)
    try:
        time.sleep(args.settle)
        game.click(360, 640)  # new game; the play screen slides in and deals
        time.sleep(args.settle + 1.0)
        results["play screen, no ball selected"] = game.idle(args.idle_seconds)
    finally:
        game.close(10)
    return results


def selected_costs(args, display, data_dir):
    """A selected ball hopping, nothing else moving: share of a core, by renderer and drawing."""
    results = {}
    for renderer in ("software", "auto"):
        for extra in ((), ("--full-redraw",)):
            game = Running(args, display, data_dir, *extra, renderer=renderer)
            try:
                time.sleep(args.settle)
                game.click(360, 640)  # new game
                time.sleep(args.settle + 1.0)
                game.select_a_ball()
                time.sleep(1.0)  # past the touch flash
                name = f"--renderer {renderer}" + (" --full-redraw" if extra else "")
                results[name] = game.idle(args.idle_seconds / 2)
            finally:
                game.close(10)
    return results


def move_costs(args, display, data_dir, moves=4):
    """Main-thread CPU milliseconds of a whole move, tap to still screen, by drawing."""
    results = {}
    for extra in ((), ("--full-redraw",)):
        game = Running(args, display, data_dir, *extra)
        pid = game.proc.pid
        thread = f"/proc/{pid}/task/{pid}/stat"
        spent = []
        try:
            time.sleep(args.settle)
            game.click(360, 640)  # new game
            time.sleep(args.settle + 1.0)
            for _ in range(moves):
                free = game.select_a_ball()
                time.sleep(1.0)
                if free is None:
                    break
                m0 = cpu_seconds(thread)
                game.click(*free)
                time.sleep(2.5)  # the walk, the flash, the coming balls grown, any burst
                spent.append(1000.0 * (cpu_seconds(thread) - m0))
        finally:
            game.close(10)
        if not spent:
            raise Failure("no move could be made")
        results["retained" if not extra else "--full-redraw"] = statistics.mean(spent)
    return results


def frame_table(args, display, data_dir):
    """The output of bench_frames --window on this display."""
    proc = subprocess.run([args.frames, "--window"], env=display.env, capture_output=True,
                          text=True, timeout=1800)
    if proc.returncode != 0:
        raise Failure(f"{args.frames} --window exited with {proc.returncode}: "
                      f"{proc.stderr.strip()[-500:]}")
    return proc.stdout


def verdict(ok):
    return "within target" if ok else "ABOVE TARGET"


def load_average():
    one, five, fifteen = os.getloadavg()
    return f"{one:.2f} {five:.2f} {fifteen:.2f} ({os.cpu_count()} cores)"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True, help="the game (kovrat)")
    ap.add_argument("--bare", required=True, help="the bare SDL window (bare_window)")
    ap.add_argument("--resources", required=True)
    ap.add_argument("--frames", help="bench_frames, for the walk and the busy frame in a window")
    ap.add_argument("--runs", type=int, default=15)
    ap.add_argument("--idle-seconds", type=float, default=10.0)
    ap.add_argument("--settle", type=float, default=1.5,
                    help="seconds to wait before an idle measurement starts")
    args = ap.parse_args()
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            print(f"window bench: {tool} is missing, nothing measured")
            return 1
    data_dir = tempfile.mkdtemp(prefix="kovrat-window-bench-")
    load_before = load_average()
    display = Display()
    try:
        times, memory = startup(args, display, data_dir)
        idle = idle_costs(args, display, data_dir)
        selected = selected_costs(args, display, data_dir)
        moves = move_costs(args, display, data_dir)
        frames = frame_table(args, display, data_dir) if args.frames else None
    except Failure as e:
        print("window bench FAILED:", e)
        return 1
    finally:
        display.close()
        shutil.rmtree(data_dir, ignore_errors=True)

    game_ms, bare_ms = statistics.median(times["game"]), statistics.median(times["bare"])
    game_kb, bare_kb = statistics.median(memory["game"]), statistics.median(memory["bare"])
    start_ratio, memory_ratio = game_ms / bare_ms, game_kb / bare_kb
    print(f"Load average: {load_before} before, {load_average()} after")
    print(f"Start-up to the first presented frame under Xvfb, median of {args.runs} runs each:")
    print(f"  game (menu)       {game_ms:7.1f} ms   (min {min(times['game']):.1f}, "
          f"max {max(times['game']):.1f})")
    print(f"  bare SDL window   {bare_ms:7.1f} ms   (min {min(times['bare']):.1f}, "
          f"max {max(times['bare']):.1f})")
    print(f"  ratio             {start_ratio:7.2f}      target {START_RATIO_TARGET}x: "
          f"{verdict(start_ratio <= START_RATIO_TARGET)}")
    plain_ms = statistics.median(times["bare, no compose table"])
    print(f"  bare SDL window without a compose table, as the game opens its input method: "
          f"{plain_ms:.1f} ms; the game {game_ms / plain_ms:.2f}x that")
    print("Peak resident memory (maximum resident set size), median:")
    print(f"  game              {game_kb / 1024:7.1f} MiB")
    print(f"  bare SDL window   {bare_kb / 1024:7.1f} MiB")
    print(f"  ratio             {memory_ratio:7.2f}      target {MEMORY_RATIO_TARGET}x: "
          f"{verdict(memory_ratio <= MEMORY_RATIO_TARGET)}")
    print(f"Idle cost over {args.idle_seconds:.0f} s (CPU time as a share of one core):")
    for name, (percent, main_percent, wakeups) in idle.items():
        target = IDLE_TARGET_PERCENT[name]
        ok = percent <= target  # 0 %: not one clock tick
        print(f"  {name:31s} {percent:5.2f} %   target {'' if target == 0.0 else '<= '}"
              f"{target:g} %: {verdict(ok)}")
        print(f"  {'':31s} (main thread {main_percent:.2f} %, {wakeups:.1f} wake-ups/s; "
              f"the rest is SDL's audio thread once a sound has played)")
    print(f"A selected ball, nothing else moving, over {args.idle_seconds / 2:.0f} s (share of "
          "one core; the full redraw is the old drawing):")
    for name, (percent, main_percent, _) in selected.items():
        target = "" if "full" in name else (
            f"   target {SELECTED_TARGET_PERCENT}%: "
            f"{verdict(percent <= SELECTED_TARGET_PERCENT)}")
        print(f"  {name:36s} {percent:6.2f} % (main thread {main_percent:.2f} %){target}")
    for renderer in ("software", "auto"):
        new, old = selected[f"--renderer {renderer}"][0], selected[
            f"--renderer {renderer} --full-redraw"][0]
        if old > 0:
            print(f"  ratio retained / full redraw, --renderer {renderer}: {new / old:.3f}")
    print("A whole move, tap to still screen, software renderer (main-thread CPU, mean of a few "
          "moves):")
    for name, ms in moves.items():
        print(f"  {name:36s} {ms:7.1f} ms")
    if moves["--full-redraw"] > 0:
        ratio = moves["retained"] / moves["--full-redraw"]
        print(f"  ratio retained / full redraw: {ratio:.3f}   target {MOVE_RATIO_TARGET}x: "
              f"{verdict(ratio <= MOVE_RATIO_TARGET)}")
    if frames is not None:
        print(frames.rstrip())
    return 0


if __name__ == "__main__":
    sys.exit(main())
