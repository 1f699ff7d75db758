"""A private Xvfb display and the desktop program in a window on it, shared by the window test and
the window benchmark."""
import os
import subprocess
import time

WIDTH, HEIGHT = 720, 1280


class Failure(Exception):
    pass


def free_display():
    for n in range(90, 260):
        if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            return f":{n}"
    raise Failure("no free X display number")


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
    """Xvfb of WIDTH x HEIGHT; `env` runs programs on it with SDL's dummy sound and no browser."""

    def __init__(self):
        self.name = free_display()
        self.env = dict(os.environ, DISPLAY=self.name, SDL_AUDIODRIVER="dummy",
                        KOVRAT_NO_BROWSER="1")
        self.env.pop("SDL_VIDEODRIVER", None)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.xvfb = subprocess.Popen(
            ["Xvfb", self.name, "-screen", "0", f"{WIDTH}x{HEIGHT}x24", "-nolisten", "tcp"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_for(lambda: subprocess.run(["xdotool", "getdisplaygeometry"], env=self.env,
                                            capture_output=True).returncode == 0, "Xvfb")
        except BaseException:
            self.close()
            raise

    def close(self):
        stop(self.xvfb)


class Window:
    """A program started on a display, with the id of its window once that shows."""

    def __init__(self, display, command, title="Kovrat", **popen):
        self.env = display.env
        self.title = title
        self.proc = subprocess.Popen(command, env=self.env, **popen)
        self.id = None
        try:
            wait_for(self.find, f"the {title} window")
        except BaseException:
            self.close()
            raise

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

    def close(self, timeout=5.0):
        stop(self.proc, timeout)
