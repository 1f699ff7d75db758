"""A private Xvfb display and the desktop program in a window on it, shared by the window test and
the window benchmark."""
import ctypes
import ctypes.util
import os
import select
import subprocess
import time

WIDTH, HEIGHT = 720, 1280


class Failure(Exception):
    pass


def seen_rules(data_dir):
    """A data folder of a player who has seen the help on how to play: the first start then opens
    on the menu itself, as the tests and benchmarks expect (the help is checked on its own)."""
    path = os.path.join(data_dir, "settings.txt")
    if not os.path.exists(path):
        with open(path, "w") as f:
            f.write("kovrat-settings 1\nb KEY_RULES_SHOWN 1\ncount 1\n")
    return data_dir


def stop(proc, timeout=5.0):
    """Ends a program started here: asked to leave first, killed if it does not."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(timeout)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def wait_for(condition, what, timeout=20.0, step=0.05):
    end = time.time() + timeout
    while time.time() < end:
        if condition():
            return
        time.sleep(step)
    raise Failure(f"timed out waiting for {what}")


class Display:
    """Xvfb of WIDTH x HEIGHT (or another size); `env` runs programs on it with SDL's dummy sound
    and no browser."""

    def __init__(self, timeout=20.0, width=WIDTH, height=HEIGHT):
        # Xvfb picks a free display number itself and writes it to the pipe once it listens, so
        # two displays started at once (another test run, another program) cannot collide. It
        # does not reset when its last client leaves, so a program started again right after
        # another has ended finds it listening.
        read_end, write_end = os.pipe()
        try:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
                 "-nolisten", "tcp", "-noreset"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(write_end,))
        finally:
            os.close(write_end)
        try:
            number = self._read_number(read_end, timeout)
        except BaseException:
            stop(self.xvfb)
            raise
        finally:
            os.close(read_end)
        self.name = f":{number}"
        self.env = dict(os.environ, DISPLAY=self.name, SDL_AUDIODRIVER="dummy",
                        KOVRAT_NO_BROWSER="1")
        self.env.pop("SDL_VIDEODRIVER", None)
        self.env.pop("WAYLAND_DISPLAY", None)

    def _read_number(self, fd, timeout):
        """The display number Xvfb writes (digits, then a newline) when it is ready."""
        text = b""
        end = time.time() + timeout
        while not text.endswith(b"\n"):
            left = end - time.time()
            if left <= 0:
                raise Failure("timed out waiting for Xvfb to name its display")
            ready, _, _ = select.select([fd], [], [], left)
            if not ready:
                continue
            chunk = os.read(fd, 64)
            if not chunk:
                raise Failure(f"Xvfb exited ({self.xvfb.poll()}) before naming its display")
            text += chunk
        number = text.strip().decode("ascii", "replace")
        if not number.isdigit():
            raise Failure(f"Xvfb named no display: {number!r}")
        return number

    def close(self):
        stop(self.xvfb)


class Window:
    """A program started on a display, with the id of its window once that shows."""

    def __init__(self, display, command, title="Kovrat", stuck_report=None, **popen):
        self.env = display.env
        self.title = title
        self.proc = subprocess.Popen(command, env=self.env, **popen)
        self.id = None
        try:
            # A sanitizer build on a busy machine can take a while to show its window.
            wait_for(self.find, f"the {title} window", timeout=60.0)
        except BaseException:
            if stuck_report and self.proc.poll() is None:
                self.report_stacks(stuck_report)
            self.close()
            raise

    def report_stacks(self, path):
        """Writes where every thread of a program that does not come up is, if gdb is there."""
        try:
            with open(path, "w") as out:
                subprocess.run(["gdb", "-batch", "-p", str(self.proc.pid), "-ex",
                                "thread apply all bt"], stdout=out, stderr=subprocess.STDOUT,
                               timeout=60)
        except (OSError, subprocess.SubprocessError):
            pass

    def find(self):
        if self.proc.poll() is not None:
            raise Failure(f"{self.title} exited with {self.proc.returncode}")
        r = subprocess.run(["xdotool", "search", "--name", self.title], env=self.env,
                           capture_output=True, text=True)
        ids = r.stdout.split()
        if r.returncode == 0 and ids:
            self.id = ids[0]
            return True
        return False

    def click(self, x, y):
        """A click at a point of the design space (origin bottom-left, WIDTH x HEIGHT)."""
        px, py = int(round(x)), int(round(HEIGHT - y))
        subprocess.run(["xdotool", "mousemove", "--window", self.id, str(px), str(py),
                        "mousedown", "1", "sleep", "0.05", "mouseup", "1"],
                       env=self.env, check=True)

    def keys(self, *names):
        """Key presses (xdotool key names such as Right, Return, ctrl+z), typed into the window."""
        subprocess.run(["xdotool", "windowfocus", "--sync", self.id], env=self.env, check=False)
        subprocess.run(["xdotool", "key", "--delay", "60", *names], env=self.env, check=True)

    def click_then_key(self, x, y, pause, key):
        """A click, then a key `pause` seconds later, sent as one input."""
        px, py = int(round(x)), int(round(HEIGHT - y))
        subprocess.run(["xdotool", "mousemove", "--window", self.id, str(px), str(py),
                        "mousedown", "1", "sleep", "0.05", "mouseup", "1", "sleep", str(pause),
                        "key", "--window", self.id, key],
                       env=self.env, check=True)

    def key(self, key):
        subprocess.run(["xdotool", "key", "--window", self.id, key], env=self.env, check=True)

    def close_window(self, timeout=30.0):
        """Closes the window as a window manager's close button does; returns the exit status."""
        ask_to_close(self.env["DISPLAY"], int(self.id))
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"{self.title} did not end when its window was closed")

    def close(self, timeout=5.0):
        stop(self.proc, timeout)


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def ask_to_close(display_name, window):
    """Sends the window WM_DELETE_WINDOW, as a window manager does (there is none on Xvfb)."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_Event)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(display_name.encode())
    if not display:
        raise Failure(f"cannot open display {display_name}")
    try:
        event = _Event()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        if not x11.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
            raise Failure("the close request could not be sent")
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)
