"""A private Xvfb display for driving the desktop program, shared by the window test and the
window benchmark."""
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
        wait_for(lambda: subprocess.run(["xdotool", "getdisplaygeometry"], env=self.env,
                                        capture_output=True).returncode == 0, "Xvfb")

    def close(self):
        self.xvfb.terminate()
        try:
            self.xvfb.wait(5)
        except subprocess.TimeoutExpired:
            self.xvfb.kill()
            self.xvfb.wait()
