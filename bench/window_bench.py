#!/usr/bin/env python3
"""Start-up, memory and idle cost of the desktop program in a real X window (its own Xvfb).

1. Start-up: the game with --quit-after-first-frame against bench/bare_window (a bare SDL window
   with the same renderer settings that clears and presents once), at 720 x 1280 and 1080 x 1920.
   Each prints the time from the start of main to its first presented frame, and the time from
   the exec to that line is taken here too; the runs alternate, and the medians and their ratio
   are reported. The bare window runs a second time without a compose table for its input method,
   as the game opens its own: the game against that shows what it adds to SDL's own set-up (not a
   target).
2. Peak memory: bench/session_window (the game's screens in a window of this display: the menu,
   options, scores, the keys, a new game, a hundred moves with the pause panel, the skin button
   and the games that end on the way, back to the menu) against the bare window's peak resident
   set (from the rusage of wait4), at both sizes.
3. Idle: the game left alone for a while on the menu, and on a play screen with no ball selected;
   the frames it presents over that while (counted by bench/present_counter, preloaded), and the
   CPU time it uses (utime + stime from /proc/<pid>/stat) as a share of one core.
4. A selected ball, hopping with nothing else moving (a player who is thinking): the same share,
   with the software renderer and with --renderer auto, against the old drawing (--full-redraw);
   and the game's share with the X server's against a bare 60 Hz loop's with its X server's
   (bare_window --loop: the whole window presented every frame).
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
import struct
import subprocess
import sys
import tempfile
import time
import types

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from xdisplay import HEIGHT, WIDTH, Display, Failure, Window, seen_rules  # noqa: E402

START_RATIO_TARGET = 1.1
MEMORY_RATIO_TARGET = {(720, 1280): 1.8, (1080, 1920): 2.0}
LARGE = (1080, 1920)
# While nothing moves: the menu presents no frame at all; a play screen with no ball selected (its
# clock ticks once a second) costs at most this share of one core.
IDLE_TARGET_PERCENT = {"play screen, no ball selected": 1.0}
SELECTED_TARGET_PERCENT = 5.0
# The game's and the X server's CPU together for a hopping ball, against a bare 60 Hz loop's.
SELECTED_BARE_RATIO_TARGET = 1.5
MOVE_RATIO_TARGET = 0.35
# Where the cells of the board are in the window (pixels, origin top-left): 78 apart.
CELL_X0, CELL_Y0, CELL_STEP = 48, 197, 78
FIRST_FRAME = re.compile(r"first frame after ([0-9.]+) ms")


def run_once(command, env):
    """Runs a program to its end: its first-frame time in ms from main (as it prints it) and from
    the exec (as seen here, when the line arrives), and its peak resident set in KiB."""
    started = time.monotonic()
    proc = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            text=True)
    out, m, from_exec = "", None, None
    for line in proc.stdout:
        out += line
        if m is None:
            m = FIRST_FRAME.search(line)
            if m:
                from_exec = 1000.0 * (time.monotonic() - started)
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    proc.stdout.close()
    if proc.returncode != 0 or not m:
        raise Failure(f"{command[0]} exited with {proc.returncode} and printed {out!r}")
    return float(m.group(1)), from_exec, usage.ru_maxrss


def game_command(args, data_dir, *extra, renderer="software", size=(WIDTH, HEIGHT)):
    return [args.program, "--data-dir", data_dir, "--size", f"{size[0]}x{size[1]}", "--renderer",
            renderer, "--resources", args.resources, *extra]


def startup(args, display, data_dir, size=(WIDTH, HEIGHT)):
    """{program: {"main": [ms], "exec": [ms], "rss": [KiB]}} at a window size."""
    game = game_command(args, data_dir, "--quit-after-first-frame", size=size)
    bare = [args.bare, "--size", f"{size[0]}x{size[1]}"]
    # The game opens its window's input method without a compose table (it takes no typed text);
    # the bare window with the same set-aside shows what the game itself adds to SDL's set-up.
    no_compose = dict(display.env, XCOMPOSEFILE="/dev/null")
    programs = [("bare", bare, display.env), ("game", game, display.env)]
    if size == (WIDTH, HEIGHT):
        programs.append(("bare, no compose table", bare, no_compose))
    # One run of each first, uncounted: the game writes its settings and device id, and both
    # find their libraries and pictures in the page cache from then on.
    for _, command, env in programs:
        run_once(command, env)
    results = {name: {"main": [], "exec": [], "rss": []} for name, _, _ in programs}
    for _ in range(args.runs):
        for name, command, env in programs:
            ms, from_exec, rss = run_once(command, env)
            results[name]["main"].append(ms)
            results[name]["exec"].append(from_exec)
            results[name]["rss"].append(rss)
    return results


SESSION = re.compile(r"peak resident ([0-9]+) KiB")


def session_memory(args, display, size, runs=3):
    """Peak resident set (KiB) of the scripted session at a size, one per run."""
    peaks = []
    for _ in range(runs):
        proc = subprocess.run([args.session, f"{size[0]}x{size[1]}"], env=display.env,
                              capture_output=True, text=True, timeout=600)
        m = SESSION.search(proc.stdout)
        if proc.returncode != 0 or not m:
            raise Failure(f"{args.session} exited with {proc.returncode}: "
                          f"{(proc.stdout + proc.stderr).strip()[-500:]}")
        peaks.append(int(m.group(1)))
    return peaks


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


def counted(display, counter, count_file):
    """The display with the frame counter preloaded into what runs on it."""
    env = dict(display.env)
    if counter:
        env["LD_PRELOAD"] = counter
        env["KOVRAT_PRESENT_COUNT"] = count_file
    return types.SimpleNamespace(name=display.name, env=env, xvfb=display.xvfb)


def presented(count_file):
    """The frames counted so far by the preloaded counter (0 before the first)."""
    try:
        with open(count_file, "rb") as f:
            data = f.read(8)
    except FileNotFoundError:
        return 0
    return struct.unpack("<Q", data)[0] if len(data) == 8 else 0


class Running(Window):
    """The game (or another program) in a window, for the idle measurements."""

    def __init__(self, args, display, data_dir, *extra, renderer="software", command=None,
                 title="Kovrat"):
        self.count_file = os.path.join(data_dir, f"presented-{time.monotonic_ns()}")
        self.xvfb = display.xvfb.pid
        shown = counted(display, args.counter, self.count_file)
        super().__init__(shown, command or game_command(args, data_dir, *extra,
                                                        renderer=renderer),
                         title=title, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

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
        """Over the time given, as shares of one core: the CPU time of the whole process, of its
        main thread and of the X server; the main thread's wake-ups a second; the frames
        presented."""
        pid = self.proc.pid
        process, thread = f"/proc/{pid}/stat", f"/proc/{pid}/task/{pid}/stat"
        server = f"/proc/{self.xvfb}/stat"
        c0, m0, s0 = cpu_seconds(process), cpu_seconds(thread), main_thread_switches(pid)
        x0, f0 = cpu_seconds(server), presented(self.count_file)
        t0 = time.monotonic()
        time.sleep(seconds)
        c1, m1, s1 = cpu_seconds(process), cpu_seconds(thread), main_thread_switches(pid)
        x1, f1 = cpu_seconds(server), presented(self.count_file)
        t1 = time.monotonic()
        if self.proc.poll() is not None:
            raise Failure("the game exited while idle")
        span = t1 - t0
        return types.SimpleNamespace(
            percent=100.0 * (c1 - c0) / span, main=100.0 * (m1 - m0) / span,
            server=100.0 * (x1 - x0) / span, wakeups=(s1 - s0) / span, frames=f1 - f0)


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
    # The bare 60 Hz loop, measured over the same span once its window shows.
    span = args.idle_seconds / 2
    bare = Running(args, display, data_dir, title="bare window",
                   command=[args.bare, "--size", f"{WIDTH}x{HEIGHT}", "--loop",
                            str(args.settle + span + 5.0)])
    try:
        time.sleep(args.settle)
        results["bare 60 Hz loop"] = bare.idle(span)
    finally:
        bare.close(10)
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
    ap.add_argument("--session", help="session_window, for the peak memory of a session")
    ap.add_argument("--counter", help="present_counter, preloaded to count the frames presented")
    ap.add_argument("--runs", type=int, default=15)
    ap.add_argument("--session-runs", type=int, default=3)
    ap.add_argument("--idle-seconds", type=float, default=10.0)
    ap.add_argument("--settle", type=float, default=1.5,
                    help="seconds to wait before an idle measurement starts")
    args = ap.parse_args()
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            print(f"window bench: {tool} is missing, nothing measured")
            return 1
    data_dir = seen_rules(tempfile.mkdtemp(prefix="kovrat-window-bench-"))
    load_before = load_average()
    display = Display()
    large_display = None
    try:
        large_display = Display(width=LARGE[0], height=LARGE[1])
        starts = {(WIDTH, HEIGHT): startup(args, display, data_dir),
                  LARGE: startup(args, large_display, data_dir, LARGE)}
        sessions = {}
        if args.session:
            sessions = {(WIDTH, HEIGHT): session_memory(args, display, (WIDTH, HEIGHT),
                                                        args.session_runs),
                        LARGE: session_memory(args, large_display, LARGE, args.session_runs)}
        idle = idle_costs(args, display, data_dir)
        selected = selected_costs(args, display, data_dir)
        moves = move_costs(args, display, data_dir)
        frames = frame_table(args, display, data_dir) if args.frames else None
    except Failure as e:
        print("window bench FAILED:", e)
        return 1
    finally:
        display.close()
        if large_display:
            large_display.close()
        shutil.rmtree(data_dir, ignore_errors=True)

    print(f"Load average: {load_before} before, {load_average()} after")
    for size, runs in starts.items():
        game, bare = runs["game"], runs["bare"]
        print(f"Start-up to the first presented frame under Xvfb at {size[0]} x {size[1]}, "
              f"median of {args.runs} runs each (from main / from the exec):")
        for name, r in (("game (menu)", game), ("bare SDL window", bare)):
            print(f"  {name:17s} {statistics.median(r['main']):7.1f} ms / "
                  f"{statistics.median(r['exec']):7.1f} ms   (from main: min {min(r['main']):.1f}, "
                  f"max {max(r['main']):.1f})")
        for what in ("main", "exec"):
            ratio = statistics.median(game[what]) / statistics.median(bare[what])
            print(f"  ratio from {what:5s}  {ratio:7.2f}      target {START_RATIO_TARGET}x: "
                  f"{verdict(ratio <= START_RATIO_TARGET)}")
        if "bare, no compose table" in runs:
            plain_ms = statistics.median(runs["bare, no compose table"]["main"])
            print(f"  bare SDL window without a compose table, as the game opens its input "
                  f"method: {plain_ms:.1f} ms; the game "
                  f"{statistics.median(game['main']) / plain_ms:.2f}x that")
        print(f"  peak resident memory at the first frame: game "
              f"{statistics.median(game['rss']) / 1024:.1f} MiB, bare "
              f"{statistics.median(bare['rss']) / 1024:.1f} MiB")
    if sessions:
        print(f"Peak resident memory after a session of every screen and 100 moves "
              f"(session_window, median of {args.session_runs}) against the bare window's:")
        for size, peaks in sessions.items():
            game_kb = statistics.median(peaks)
            bare_kb = statistics.median(starts[size]["bare"]["rss"])
            ratio = game_kb / bare_kb
            target = MEMORY_RATIO_TARGET[size]
            print(f"  {size[0]} x {size[1]}: session {game_kb / 1024:7.1f} MiB, bare "
                  f"{bare_kb / 1024:6.1f} MiB, ratio {ratio:5.2f}   target {target}x: "
                  f"{verdict(ratio <= target)}")
    print(f"Idle over {args.idle_seconds:.0f} s (frames presented; CPU time as a share of one "
          "core):")
    for name, r in idle.items():
        if name in IDLE_TARGET_PERCENT:
            target = IDLE_TARGET_PERCENT[name]
            check = f"target <= {target:g} %: {verdict(r.percent <= target)}"
        else:
            check = f"target no frame: {verdict(r.frames == 0)}"
        print(f"  {name:31s} {r.frames:4d} frames, {r.percent:5.2f} %   {check}")
        print(f"  {'':31s} (main thread {r.main:.2f} %, {r.wakeups:.1f} wake-ups/s, X server "
              f"{r.server:.2f} %; the rest is SDL's audio thread once a sound has played)")
    print(f"A selected ball, nothing else moving, over {args.idle_seconds / 2:.0f} s (share of "
          "one core; the full redraw is the old drawing):")
    for name, r in selected.items():
        target = "" if "full" in name or "bare" in name else (
            f"   target {SELECTED_TARGET_PERCENT}%: "
            f"{verdict(r.percent <= SELECTED_TARGET_PERCENT)}")
        print(f"  {name:36s} {r.percent:6.2f} % (main thread {r.main:.2f} %, X server "
              f"{r.server:.2f} %, {r.frames} frames){target}")
    for renderer in ("software", "auto"):
        new, old = selected[f"--renderer {renderer}"].percent, selected[
            f"--renderer {renderer} --full-redraw"].percent
        if old > 0:
            print(f"  ratio retained / full redraw, --renderer {renderer}: {new / old:.3f}")
    game, bare = selected["--renderer software"], selected["bare 60 Hz loop"]
    if bare.percent + bare.server > 0:
        ratio = (game.percent + game.server) / (bare.percent + bare.server)
        print(f"  the game and its X server against the bare 60 Hz loop and its X server: "
              f"{game.percent + game.server:.2f} % / {bare.percent + bare.server:.2f} % = "
              f"{ratio:.2f}   target {SELECTED_BARE_RATIO_TARGET}x: "
              f"{verdict(ratio <= SELECTED_BARE_RATIO_TARGET)}")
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
