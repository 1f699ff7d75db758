"""Play-comfort pieces: the keyboard cursor, the marks of the cells a
selected ball can reach, the dots of a route preview, the still selection
ring of reduced motion, the refusal flash, the focus ring of the buttons,
key caps for the help, the options buttons and their captions.

Every board mark is told apart by its shape as well as its colour (corner
brackets, a small ring, a dot, a full ring, a cross), so they stay readable
with any colour vision and on all three skins."""

import math

from PIL import Image, ImageChops, ImageDraw, ImageFilter

from .common import (ACCENT, ACCENT_WARM, FONT_BOLD, INK, SS, darken, down,
                     font, new, save_png, shadow_from, solid, text_mask)
from .ui import (CELL, TOOL_COLOR, TOOL_H, TOOL_W, _button_base, _ink,
                 caption)

CURSOR = (255, 255, 255)
REACH = (200, 236, 255)
ROUTE = (255, 255, 255)
SELECT = ACCENT_WARM
REFUSE = (255, 84, 60)


def _inked(mask, color, outline=2, alpha=255):
    """A picture of mask in color over a dark outline, for marks that sit
    on balls of any colour."""
    s = SS
    w, h = mask.size
    img = new(w, h)
    edge = mask.filter(ImageFilter.MaxFilter(2 * outline * s + 1))
    img.alpha_composite(shadow_from(edge, (0, 0), 1.0 * s, INK, 0.9))
    ink = solid(w, h, color)
    ink.putalpha(mask.point(lambda v: v * alpha // 255))
    img.alpha_composite(ink)
    return img


def cursor_ring():
    """Four corner brackets just inside the cell's edge: the keyboard's
    cell, clear of the ball in the middle."""
    s = SS
    n = CELL * s
    m = Image.new("L", (n, n), 0)
    d = ImageDraw.Draw(m)
    a, b, arm, t = 5 * s, n - 1 - 5 * s, 20 * s, 5 * s
    for x, dx in ((a, 1), (b, -1)):
        for y, dy in ((a, 1), (b, -1)):
            d.rounded_rectangle((min(x, x + dx * arm), min(y, y + dy * t),
                                 max(x, x + dx * arm), max(y, y + dy * t)),
                                t // 2, fill=255)
            d.rounded_rectangle((min(x, x + dx * t), min(y, y + dy * arm),
                                 max(x, x + dx * t), max(y, y + dy * arm)),
                                t // 2, fill=255)
    return down(_inked(m, CURSOR), CELL, CELL)


def reach_mark():
    """A soft small ring in the middle of a free cell the ball can reach."""
    s = SS
    n = CELL * s
    c = n / 2
    m = Image.new("L", (n, n), 0)
    d = ImageDraw.Draw(m)
    r = 9 * s
    d.ellipse((c - r, c - r, c + r, c + r), outline=255, width=3 * s)
    return down(_inked(m, REACH, outline=1, alpha=200), CELL, CELL)


def route_dot():
    """A bright dot on each cell of the route the ball would walk."""
    s = SS
    n = CELL * s
    c = n / 2
    m = Image.new("L", (n, n), 0)
    r = 8 * s
    ImageDraw.Draw(m).ellipse((c - r, c - r, c + r, c + r), fill=255)
    return down(_inked(m, ROUTE), CELL, CELL)


def select_ring():
    """The still mark of a selected ball when motion is reduced: a full
    warm ring around the ball."""
    s = SS
    n = CELL * s
    c = n / 2
    m = Image.new("L", (n, n), 0)
    r = 35 * s
    ImageDraw.Draw(m).ellipse((c - r, c - r, c + r, c + r), outline=255,
                              width=5 * s)
    return down(_inked(m, SELECT), CELL, CELL)


def refuse_flash():
    """A cross over a reddish glow: no way there."""
    s = SS
    n = CELL * s
    c = n / 2
    glow = Image.new("L", (n, n), 0)
    r = 30 * s
    ImageDraw.Draw(glow).rounded_rectangle((c - r, c - r, c + r, c + r),
                                           12 * s, fill=255)
    glow = glow.filter(ImageFilter.GaussianBlur(6 * s))
    img = solid(n, n, REFUSE)
    img.putalpha(glow.point(lambda v: v * 150 // 255))
    m = Image.new("L", (n, n), 0)
    d = ImageDraw.Draw(m)
    q, t = 16 * s, 7 * s
    d.line([(c - q, c - q), (c + q, c + q)], fill=255, width=t)
    d.line([(c - q, c + q), (c + q, c - q)], fill=255, width=t)
    img.alpha_composite(_inked(m, (255, 236, 230)))
    return down(img, CELL, CELL)


FOCUS_SIZE = 60


def focus_ring():
    """Nine-slice ring drawn around the focused button: a bright rim with
    a soft glow outside it and nothing inside."""
    s = SS
    n = FOCUS_SIZE * s
    m = Image.new("L", (n, n), 0)
    ImageDraw.Draw(m).rounded_rectangle((6 * s, 6 * s, n - 1 - 6 * s,
                                         n - 1 - 6 * s), 18 * s, outline=255,
                                        width=5 * s)
    img = new(n, n)
    glow = solid(n, n, ACCENT)
    glow.putalpha(m.filter(ImageFilter.GaussianBlur(3 * s))
                  .point(lambda v: min(255, v * 2)))
    img.alpha_composite(glow)
    ink = solid(n, n, (255, 255, 255))
    ink.putalpha(m)
    img.alpha_composite(ink)
    return down(img, FOCUS_SIZE, FOCUS_SIZE)


KEYCAP_SIZE = 48


def keycap():
    """Nine-slice key cap of the help: a raised light key with a darker
    lower edge."""
    s = SS
    n = KEYCAP_SIZE * s
    img = new(n, n)
    body = Image.new("L", (n, n), 0)
    ImageDraw.Draw(body).rounded_rectangle((2 * s, 2 * s, n - 1 - 2 * s,
                                            n - 1 - 2 * s), 10 * s, fill=255)
    side = solid(n, n, (58, 70, 104))
    side.putalpha(body)
    img.alpha_composite(side)
    top = Image.new("L", (n, n), 0)
    ImageDraw.Draw(top).rounded_rectangle((4 * s, 3 * s, n - 1 - 4 * s,
                                           n - 1 - 8 * s), 8 * s, fill=255)
    face = solid(n, n, (96, 112, 156))
    face.putalpha(top)
    img.alpha_composite(face)
    return down(img, KEYCAP_SIZE, KEYCAP_SIZE)


def option_button():
    """The blank value button of the options panel; the game writes the
    value on it."""
    s = SS
    img, _ = _button_base(240, 84, (38, 112, 200), 22, s)
    return down(img, 240, 84)


def _gear(d, cx, cy, s):
    r_out, r_in, teeth = 19 * s, 13 * s, 8
    pts = []
    for i in range(teeth * 4):
        a = math.radians(i * 360.0 / (teeth * 4))
        r = r_out if (i // 2) % 2 == 0 else r_in + 2 * s
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    d.polygon(pts, fill=255)
    d.ellipse((cx - 6 * s, cy - 6 * s, cx + 6 * s, cy + 6 * s), fill=0)


def options_button():
    """The menu's small options button, in the look of the bar buttons."""
    s = SS
    img, face = _button_base(TOOL_W, TOOL_H, TOOL_COLOR, 22, s)
    W, H = img.size
    cx = (face[0] + face[2]) / 2
    m = Image.new("L", (W, H), 0)
    _gear(ImageDraw.Draw(m), cx, face[1] + 32 * s, s)
    f = font(FONT_BOLD, 13 * s)
    lm = text_mask("OPTIONS", f, W, H, cx, face[3] - 16 * s, spacing=s)
    _ink(img, ImageChops.lighter(m, lm))
    return down(img, TOOL_W, TOOL_H)


def rules_button():
    """The menu's small button for the rules: a question mark over RULES, in the look of the
    options button."""
    s = SS
    img, face = _button_base(TOOL_W, TOOL_H, TOOL_COLOR, 22, s)
    W, H = img.size
    cx = (face[0] + face[2]) / 2
    mark = text_mask("?", font(FONT_BOLD, 40 * s), W, H, cx, face[1] + 32 * s)
    f = font(FONT_BOLD, 15 * s)
    lm = text_mask("RULES", f, W, H, cx, face[3] - 16 * s, spacing=s)
    _ink(img, ImageChops.lighter(mark, lm))
    return down(img, TOOL_W, TOOL_H)


def build(out):
    r = out + "/res/"
    save_png(cursor_ring(), r + "cursor_ring.png")
    save_png(reach_mark(), r + "mark_reach.png")
    save_png(route_dot(), r + "route_dot.png")
    save_png(select_ring(), r + "select_ring.png")
    save_png(refuse_flash(), r + "refuse_flash.png")
    save_png(focus_ring(), r + "focus_ring.png")
    save_png(keycap(), r + "keycap.png")
    save_png(option_button(), r + "btn_option.png")
    save_png(options_button(), r + "btn_options.png")
    save_png(caption("OPTIONS", 500, 90, 66, (235, 245, 255),
                     (150, 200, 240)), r + "txt_options.png")
    save_png(caption("KEYS", 500, 90, 66, (255, 240, 180), ACCENT_WARM),
             r + "txt_keys.png")
    save_png(rules_button(), r + "btn_rules.png")
    save_png(caption("HOW TO PLAY", 560, 90, 60, (255, 240, 180), ACCENT_WARM),
             r + "txt_rules.png")
