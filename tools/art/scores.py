"""The scores pieces: the menu's scores button, the title of the scores
screen, the game-of-the-day button, the game-over panel's board button, the
"new best" caption and its burst of sparks."""

from . import ui
from .common import ACCENT_WARM, save_png, star_points
from .effects import _system, write_plist

DAILY_COLOR = (28, 128, 150)

def _podium_icon(d, cx, cy, s):
    """Three blocks of a winners' podium, the middle one highest, with a
    star above it."""
    w, base = 11 * s, cy + 14 * s
    for dx, h in ((-1, 14), (0, 24), (1, 9)):
        x = cx + dx * (w + 2 * s)
        d.rounded_rectangle((x - w / 2, base - h * s, x + w / 2, base),
                            2 * s, fill=255)
    d.polygon(star_points(cx, cy - 17 * s, 7 * s, 3 * s, 5), fill=255)

def _board_icon(d, cx, cy, s):
    """A small board of three by three cells."""
    c, gap = 9 * s, 3 * s
    x0, y0 = cx - 1.5 * c - gap, cy - 1.5 * c - gap
    for i in range(3):
        for j in range(3):
            x, y = x0 + i * (c + gap), y0 + j * (c + gap)
            d.rounded_rectangle((x, y, x + c, y + c), 2 * s, fill=255)

def icon_calendar(img, cx, cy, size, s):
    def draw(d):
        w, h = size * 0.9, size * 0.85
        x0, y0 = cx - w / 2, cy - h / 2
        d.rounded_rectangle((x0, y0, x0 + w, y0 + h), 4 * s, fill=255)
        d.rectangle((x0 + 3 * s, y0 + h * 0.3, x0 + w - 3 * s,
                     y0 + h - 3 * s), fill=0)
        for fx in (0.3, 0.7):
            x = x0 + w * fx
            d.rounded_rectangle((x - 2 * s, y0 - 4 * s, x + 2 * s,
                                 y0 + 5 * s), 2 * s, fill=255)
        # the day, a dot in the grid
        d.ellipse((cx - 5 * s, y0 + h * 0.45, cx + 5 * s,
                   y0 + h * 0.45 + 10 * s), fill=255)
    ui._draw_icon(img, draw, s)

# Sparks thrown up around the "new best" caption (added at scale 1).
NEW_BEST = _system(
    texture="particle_spark.png", maxParticles=80, duration=0.35,
    emissionRate=220.0, lifetime=0.9, lifetimeVar=0.3,
    angle=90.0, angleVar=70.0, speed=300.0, speedVar=120.0,
    gravityY=-420.0, positionVarX=170.0, positionVarY=10.0,
    startSize=22.0, startSizeVar=8.0, endSize=4.0, endSizeVar=2.0,
    startColor=(1.0, 0.9, 0.5, 1.0), startColorVar=(0.0, 0.1, 0.3, 0.0),
    endColor=(1.0, 0.55, 0.2, 0.0), spin=180.0, spinVar=180.0,
    additive=True)

def build(out):
    r = out + "/res/"
    save_png(ui.tool_button("SCORES", _podium_icon), r + "btn_scores.png")
    save_png(ui.tool_button("BOARD", _board_icon), r + "btn_board.png")
    save_png(ui.label_button(340, 100, "GAME OF THE DAY", DAILY_COLOR,
                             size=28, icon=icon_calendar),
             r + "btn_daily.png")
    save_png(ui.caption("BEST GAMES", 500, 90, 66, (255, 236, 160),
                        (240, 150, 40)), r + "txt_scores.png")
    save_png(ui.caption("NEW BEST!", 420, 64, 52, (255, 250, 200),
                        ACCENT_WARM), r + "txt_newbest.png")
    write_plist(out + "/effect/newbest.plist", NEW_BEST)
