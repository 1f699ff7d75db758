"""Screen pieces: background, cells, bars, buttons, panel, captions, the menu
picture and the desktop icon."""

import math

from PIL import Image, ImageChops, ImageDraw, ImageFilter

from . import balls
from .common import (ACCENT, ACCENT_WARM, FONT_BOLD, INK, ensure_dir,
                     PALETTE, SS, darken, down, fill_with, font,
                     lighten, new, noise_image, rounded_mask, save_png,
                     shadow_from, solid, star_points, text_mask,
                     vertical_gradient)
from .effects import effect_glow, star_big

# ---------------------------------------------------------------- background

BG_TOP = (30, 40, 74)
BG_MID = (38, 56, 92)
BG_BOTTOM = (20, 26, 50)


def background(w=720, h=1280):
    img = vertical_gradient(w, h, [(0.0, BG_TOP), (0.45, BG_MID),
                                   (1.0, BG_BOTTOM)])
    # slow clouds and a fine grain; both are shapeless, so stretching the
    # picture to other aspect ratios does not show
    clouds = noise_image(w, h, seed=11, amount=1.0, smooth=80)
    clouds = clouds.filter(ImageFilter.GaussianBlur(30))
    grain = noise_image(w, h, seed=12, amount=0.35, smooth=1)
    base = img.convert("RGB")
    lift = Image.merge("RGB", [clouds.point(lambda v: (v - 128) // 6 + 128)]
                       * 3)
    base = ImageChops.add(base, lift, 1.0, -128)
    grain3 = Image.merge("RGB", [grain.point(lambda v: (v - 128) // 4 + 128)]
                         * 3)
    base = ImageChops.add(base, grain3, 1.0, -128)
    return base.convert("RGBA")


# --------------------------------------------------------------------- cells

CELL = 78
CELL_TONE_1 = (74, 88, 126)
CELL_TONE_2 = (44, 54, 88)


def cell(tone):
    s = SS
    size = CELL * s
    inset, r = 3 * s, 13 * s
    shape = rounded_mask(size, size, r, inset)
    # soft vertical shading, a touch lighter at the top
    grad = vertical_gradient(size, size, [(0.0, lighten(tone, 0.10)),
                                          (1.0, darken(tone, 0.10))])
    img = fill_with(shape, grad)
    # a shallow socket: darker ring inside the tile, lighter toward the
    # bottom where the light would bounce
    inner = rounded_mask(size, size, r - 3 * s, inset + 5 * s)
    inner = inner.filter(ImageFilter.GaussianBlur(3 * s))
    sock = solid(size, size, darken(tone, 0.22))
    sock.putalpha(ImageChops.multiply(shape, ImageChops.invert(inner))
                  .point(lambda v: v * 150 // 255))
    img.alpha_composite(sock)
    centre = solid(size, size, darken(tone, 0.08))
    centre.putalpha(inner.point(lambda v: v * 120 // 255))
    img.alpha_composite(centre)
    # crisp bevel: light top edge, dark bottom edge
    top = ImageChops.subtract(shape, rounded_mask(size, size, r, inset)
                              .transform((size, size), Image.AFFINE,
                                         (1, 0, 0, 0, 1, -int(1.5 * s))))
    hi = solid(size, size, lighten(tone, 0.45))
    hi.putalpha(top.point(lambda v: v * 150 // 255))
    img.alpha_composite(hi)
    bot = ImageChops.subtract(shape, rounded_mask(size, size, r, inset)
                              .transform((size, size), Image.AFFINE,
                                         (1, 0, 0, 0, 1, int(1.5 * s))))
    lo = solid(size, size, darken(tone, 0.45))
    lo.putalpha(bot.point(lambda v: v * 170 // 255))
    img.alpha_composite(lo)
    return down(img, CELL, CELL)


# ------------------------------------------------------------------ top bar

BAR_W, BAR_H = 720, 150
# One long recessed tray runs along the bar (picture coordinates, y down).
# On the top bar it holds the score (left), the next balls and the clock
# (middle) and the best score (right), split by two engraved dividers; on
# the bottom bar the three buttons sit in it, clear of the dividers.
TRAY = (10, 17, 710, 133)
DIVIDERS = (234, 486)


def _tray(img, box, r, s):
    w, h = img.size
    x0, y0, x1, y1 = (v * s for v in box)
    m = Image.new("L", (w, h), 0)
    ImageDraw.Draw(m).rounded_rectangle((x0, y0, x1, y1), r * s, fill=255)
    # light lip below the tray, as if cut into the bar
    lip = Image.new("L", (w, h), 0)
    ImageDraw.Draw(lip).rounded_rectangle((x0, y0 + 2 * s, x1, y1 + 2 * s),
                                          r * s, fill=255)
    lip = ImageChops.subtract(lip, m)
    hl = solid(w, h, (120, 150, 200))
    hl.putalpha(lip.point(lambda v: v * 110 // 255))
    img.alpha_composite(hl)
    glass = vertical_gradient(w, h, [(y0 / h, (10, 14, 30)),
                                     (y1 / h, (20, 28, 52))])
    img.alpha_composite(fill_with(m.point(lambda v: v * 240 // 255), glass))
    # inner shadow from the top edge
    shifted = Image.new("L", (w, h), 0)
    ImageDraw.Draw(shifted).rounded_rectangle(
        (x0, y0 + 5 * s, x1, y1 + 5 * s), r * s, fill=255)
    shade = ImageChops.subtract(m, shifted).filter(
        ImageFilter.GaussianBlur(2.5 * s))
    sh = solid(w, h, (0, 0, 0))
    sh.putalpha(ImageChops.multiply(shade, m).point(lambda v: v * 220 // 255))
    img.alpha_composite(sh)
    # engraved dividers: a dark groove with a light edge beside it
    d = ImageDraw.Draw(img)
    for x in DIVIDERS:
        X = x * s
        d.rectangle((X - s, y0 + 16 * s, X, y1 - 16 * s),
                    fill=(4, 6, 14, 255))
        d.rectangle((X + s, y0 + 16 * s, X + 2 * s, y1 - 16 * s),
                    fill=(52, 66, 104, 255))
    rim = Image.new("L", (w, h), 0)
    ImageDraw.Draw(rim).rounded_rectangle((x0, y0, x1, y1), r * s,
                                          outline=255, width=s)
    rc = solid(w, h, (70, 110, 160))
    rc.putalpha(rim.point(lambda v: v * 60 // 255))
    img.alpha_composite(rc)


def top_bar():
    s = SS
    w, h = BAR_W * s, BAR_H * s
    # symmetric top-to-bottom: the same picture is also the bottom bar
    img = vertical_gradient(w, h, [(0.0, (34, 42, 72)), (0.5, (54, 66, 106)),
                                   (1.0, (34, 42, 72))])
    d = ImageDraw.Draw(img)
    for y in (0, h - s):
        d.rectangle((0, y, w, y + s), fill=(12, 16, 30, 255))
    line = Image.new("L", (w, h), 0)
    dl = ImageDraw.Draw(line)
    dl.rectangle((0, 3 * s, w, 5 * s), fill=255)
    dl.rectangle((0, h - 5 * s, w, h - 3 * s), fill=255)
    acc = solid(w, h, ACCENT)
    acc.putalpha(line.point(lambda v: v * 110 // 255))
    img.alpha_composite(acc)
    grain = noise_image(BAR_W, BAR_H, seed=21, amount=0.3).resize((w, h))
    g = solid(w, h, (255, 255, 255))
    g.putalpha(grain.point(lambda v: max(0, v - 128) // 10))
    img.alpha_composite(g)
    _tray(img, TRAY, 26, s)
    return down(img, BAR_W, BAR_H)


# ------------------------------------------------------------------ buttons

def _button_base(w, h, color, radius, s, lip=5, inset=4):
    """A raised rounded button with a darker lip under it. Returns the
    supersampled picture and the face box (x0, y0, x1, y1)."""
    W, H = w * s, h * s
    img = new(W, H)
    face = (inset * s, inset * s, W - inset * s, H - (inset + lip) * s)
    body = Image.new("L", (W, H), 0)
    ImageDraw.Draw(body).rounded_rectangle(
        (face[0], face[1], face[2], face[3] + lip * s), radius * s, fill=255)
    img.alpha_composite(shadow_from(body, (0, 2 * s), 2.5 * s, (0, 0, 10),
                                    0.55))
    lipc = solid(W, H, darken(color, 0.45))
    lipc.putalpha(body)
    img.alpha_composite(lipc)
    fm = Image.new("L", (W, H), 0)
    ImageDraw.Draw(fm).rounded_rectangle(face, radius * s, fill=255)
    grad = vertical_gradient(W, H, [
        (face[1] / H, lighten(color, 0.22)),
        (face[3] / H, darken(color, 0.08))])
    img.alpha_composite(fill_with(fm, grad))
    # glassy top half
    gm = Image.new("L", (W, H), 0)
    fh = face[3] - face[1]
    ImageDraw.Draw(gm).rounded_rectangle(
        (face[0] + 3 * s, face[1] + 3 * s, face[2] - 3 * s,
         face[1] + fh * 0.48), max(1, (radius - 3) * s), fill=255)
    gm = gm.filter(ImageFilter.GaussianBlur(1.2 * s))
    gl = solid(W, H, (255, 255, 255))
    gl.putalpha(gm.point(lambda v: v * 34 // 255))
    img.alpha_composite(gl)
    rim = Image.new("L", (W, H), 0)
    ImageDraw.Draw(rim).rounded_rectangle(face, radius * s, outline=255,
                                          width=int(1.5 * s))
    rc = solid(W, H, lighten(color, 0.45))
    rc.putalpha(ImageChops.multiply(
        rim, vertical_gradient(W, H, [(0, (255, 255, 255)),
                                      (1, (60, 60, 60))]).getchannel("R"))
        .point(lambda v: v * 170 // 255))
    img.alpha_composite(rc)
    return img, face


def _ink(img, mask, color=(255, 255, 255), shadow=True, s=SS):
    w, h = img.size
    if shadow:
        img.alpha_composite(shadow_from(mask, (0, int(1.5 * s)), 1.2 * s,
                                        (0, 0, 20), 0.55))
    ink = solid(w, h, color)
    ink.putalpha(mask)
    img.alpha_composite(ink)


def _fit_font(path, text, max_w, max_h, s, spacing=0):
    size = int(max_h * s)
    while size > 4:
        f = font(path, size)
        box = f.getbbox(text)
        tw = box[2] - box[0] + spacing * s * (len(text) - 1)
        if tw <= max_w * s and box[3] - box[1] <= max_h * s:
            return f
        size -= 2
    return font(path, 4)


def label_button(w, h, text, color, radius=26, size=40, icon=None):
    s = SS
    img, face = _button_base(w, h, color, radius, s)
    W, H = img.size
    cx = (face[0] + face[2]) / 2
    cy = (face[1] + face[3]) / 2
    if icon is not None:
        icon_w = (face[3] - face[1]) * 0.55
        f = _fit_font(FONT_BOLD, text, (w - 40) - icon_w / s - 12, size, s,
                      spacing=2)
        tw = f.getlength(text) + 2 * s * (len(text) - 1)
        total = icon_w + 12 * s + tw
        ix = cx - total / 2 + icon_w / 2
        icon(img, ix, cy, icon_w, s)
        m = text_mask(text, f, W, H, ix + icon_w / 2 + 12 * s + tw / 2, cy,
                      spacing=2 * s)
    else:
        f = _fit_font(FONT_BOLD, text, w - 48, size, s, spacing=2)
        m = text_mask(text, f, W, H, cx, cy, spacing=2 * s)
    _ink(img, m)
    return down(img, w, h)


def _icon_mask(img):
    return Image.new("L", img.size, 0)


def _draw_icon(img, draw_fn, s):
    m = _icon_mask(img)
    draw_fn(ImageDraw.Draw(m))
    _ink(img, m, s=s)


def icon_star(img, cx, cy, size, s):
    def draw(d):
        d.polygon(star_points(cx, cy + size * 0.04, size * 0.52,
                              size * 0.22), fill=255)
    _draw_icon(img, draw, s)


def icon_share(img, cx, cy, size, s):
    def draw(d):
        r = size * 0.15
        pts = [(cx + size * 0.30, cy - size * 0.33),
               (cx - size * 0.30, cy),
               (cx + size * 0.30, cy + size * 0.33)]
        d.line([pts[0], pts[1], pts[2]], fill=255, width=int(size * 0.10))
        for x, y in pts:
            d.ellipse((x - r, y - r, x + r, y + r), fill=255)
    _draw_icon(img, draw, s)


def icon_exit(img, cx, cy, size, s):
    def draw(d):
        q = size * 0.40
        t = int(size * 0.11)
        d.rounded_rectangle((cx - q, cy - q, cx + q * 0.35, cy + q), size *
                            0.06, outline=255, width=t)
        d.rectangle((cx + q * 0.05, cy - q * 0.35, cx + q * 0.6,
                     cy + q * 0.35), fill=0)
        d.line([(cx - q * 0.3, cy), (cx + q * 0.9, cy)], fill=255, width=t)
        d.polygon([(cx + q * 1.25, cy), (cx + q * 0.72, cy - q * 0.45),
                   (cx + q * 0.72, cy + q * 0.45)], fill=255)
    _draw_icon(img, draw, s)


def icon_back(img, cx, cy, size, s):
    def draw(d):
        q = size * 0.42
        t = int(size * 0.13)
        d.line([(cx - q * 0.5, cy), (cx + q, cy)], fill=255, width=t)
        d.polygon([(cx - q * 1.05, cy), (cx - q * 0.25, cy - q * 0.7),
                   (cx - q * 0.25, cy + q * 0.7)], fill=255)
    _draw_icon(img, draw, s)


def icon_play(img, cx, cy, size, s):
    def draw(d):
        q = size * 0.42
        d.polygon([(cx - q * 0.7, cy - q), (cx + q, cy),
                   (cx - q * 0.7, cy + q)], fill=255)
    _draw_icon(img, draw, s)


def icon_plus(img, cx, cy, size, s):
    def draw(d):
        q, t = size * 0.42, size * 0.13
        d.rounded_rectangle((cx - t, cy - q, cx + t, cy + q), t * 0.5,
                            fill=255)
        d.rounded_rectangle((cx - q, cy - t, cx + q, cy + t), t * 0.5,
                            fill=255)
    _draw_icon(img, draw, s)


# small square buttons of the bottom bar: icon over a short label

TOOL_W, TOOL_H = 110, 100
TOOL_COLOR = (64, 84, 136)


def tool_button(text, draw_icon):
    s = SS
    img, face = _button_base(TOOL_W, TOOL_H, TOOL_COLOR, 22, s)
    W, H = img.size
    cx = (face[0] + face[2]) / 2
    m = Image.new("L", (W, H), 0)
    draw_icon(ImageDraw.Draw(m), cx, face[1] + 32 * s, s)
    f = font(FONT_BOLD, 15 * s)
    lm = text_mask(text, f, W, H, cx, face[3] - 16 * s, spacing=s)
    _ink(img, ImageChops.lighter(m, lm))
    return down(img, TOOL_W, TOOL_H)


def _menu_icon(d, cx, cy, s):
    for k in (-1, 0, 1):
        y = cy + k * 10 * s
        d.rounded_rectangle((cx - 19 * s, y - 3 * s, cx + 19 * s, y + 3 * s),
                            3 * s, fill=255)


def _undo_icon(d, cx, cy, s):
    """An arrow bending back to the left: an arc over the top whose end on
    the left carries the arrow head, pointing down."""
    r = 14 * s
    t = 6 * s
    cx += 2 * s
    box = (cx - r, cy - r, cx + r, cy + r)
    start, end = 205, 430          # PIL angles: clockwise from 3 o'clock
    d.arc(box, start, end, fill=255, width=t)
    # round cap at the tail
    b = math.radians(end)
    rm = r - t / 2
    bx, by = cx + rm * math.cos(b), cy + rm * math.sin(b)
    d.ellipse((bx - t / 2, by - t / 2, bx + t / 2, by + t / 2), fill=255)
    # head at the start, pointing along the arc backwards
    a = math.radians(start)
    px, py = cx + rm * math.cos(a), cy + rm * math.sin(a)
    dx, dy = math.sin(a), -math.cos(a)        # direction of travel
    nx, ny = math.cos(a), math.sin(a)         # outward normal
    L, W = 13 * s, 10 * s
    d.polygon([(px + dx * L, py + dy * L),
               (px - dx * 2 * s + nx * W, py - dy * 2 * s + ny * W),
               (px - dx * 2 * s - nx * W, py - dy * 2 * s - ny * W)],
              fill=255)


def _hint_icon(d, cx, cy, s):
    """A light bulb: a round glass over a narrow neck and two bands of the
    screw base, with a spark of light in the glass."""
    r = 12 * s
    gy = cy - 5 * s
    d.ellipse((cx - r, gy - r, cx + r, gy + r), fill=255)
    d.polygon([(cx - 8 * s, gy + 7 * s), (cx + 8 * s, gy + 7 * s),
               (cx + 5 * s, gy + 15 * s), (cx - 5 * s, gy + 15 * s)], fill=255)
    for k, w in ((0, 6), (1, 5)):
        y = gy + 17 * s + k * 5 * s
        d.rounded_rectangle((cx - w * s, y, cx + w * s, y + 3 * s), 1.5 * s,
                            fill=255)
    # the spark: a dark arc inside the glass, up and to the left
    d.arc((cx - 7 * s, gy - 7 * s, cx + 7 * s, gy + 7 * s), 190, 260, fill=0,
          width=int(3 * s))


def hint_mark():
    """The scores table's sign of a game in which a hint was shown: the hint
    button's bulb, small and gold, on a clear ground."""
    s = SS
    W = H = 26
    k = s * 0.62
    img = Image.new("RGBA", (W * s, H * s), (0, 0, 0, 0))
    m = Image.new("L", (W * s, H * s), 0)
    _hint_icon(ImageDraw.Draw(m), W * s / 2, H * s / 2 - 1.5 * k, k)
    _ink(img, m, color=(255, 214, 120), s=s)
    return down(img, W, H)


def _skin_icon(d, cx, cy, s):
    r = 8 * s
    for dx, dy in ((-11, 7), (11, 7), (0, -10)):
        x, y = cx + dx * s, cy + dy * s
        d.ellipse((x - r, y - r, x + r, y + r), fill=255)
        d.ellipse((x - r + 3 * s, y - r + 3 * s, x + r - 3 * s,
                   y + r - 3 * s), fill=0)
    d.ellipse((cx - 4 * s, cy - 1 * s, cx + 4 * s, cy + 7 * s), fill=255)


# sound check box: both pictures share one outline so "on" covers "off"

CHECK_W, CHECK_H = 200, 100


def sound_button(on):
    s = SS
    color = (30, 140, 110) if on else (74, 82, 108)
    img, face = _button_base(CHECK_W, CHECK_H, color, 24, s)
    W, H = img.size
    cy = (face[1] + face[3]) / 2
    bx = face[0] + 16 * s
    box = (bx, cy - 18 * s, bx + 36 * s, cy + 18 * s)
    m = Image.new("L", (W, H), 0)
    d = ImageDraw.Draw(m)
    d.rounded_rectangle(box, 7 * s, outline=255, width=4 * s)
    if on:
        d.line([(bx + 8 * s, cy + 1 * s), (bx + 16 * s, cy + 10 * s),
                (bx + 30 * s, cy - 10 * s)], fill=255, width=6 * s,
               joint="curve")
    else:
        hole = Image.new("L", (W, H), 0)
        ImageDraw.Draw(hole).rounded_rectangle(
            (box[0] + 4 * s, box[1] + 4 * s, box[2] - 4 * s, box[3] - 4 * s),
            4 * s, fill=255)
        dark = solid(W, H, darken(color, 0.45))
        dark.putalpha(hole.point(lambda v: v * 200 // 255))
        img.alpha_composite(dark)
    tx = bx + 36 * s + (face[2] - bx - 36 * s) / 2
    f1 = font(FONT_BOLD, 25 * s)
    d2 = text_mask("SOUND", f1, W, H, tx, cy - 11 * s, spacing=s)
    f2 = font(FONT_BOLD, 21 * s)
    state = text_mask("ON" if on else "OFF", f2, W, H, tx, cy + 16 * s,
                      spacing=2 * s)
    _ink(img, ImageChops.lighter(m, d2))
    _ink(img, state, (200, 255, 220) if on else (190, 196, 212))
    return down(img, CHECK_W, CHECK_H)


# ------------------------------------------------------------------- panel

PANEL_SIZE = 150


def panel():
    """Nine-slice panel: flat middle, border and corners only near the
    edges, and mirror-symmetric so it may be shown upside down."""
    s = SS
    n = PANEL_SIZE * s
    img = new(n, n)
    r = 36 * s
    outer = rounded_mask(n, n, r, 2 * s)
    img.alpha_composite(fill_with(outer, solid(n, n, (110, 150, 210, 255))))
    inner = rounded_mask(n, n, r - 4 * s, 6 * s)
    img.alpha_composite(fill_with(inner, solid(n, n, (26, 34, 60, 244))))
    # a thin inner line, same all around
    line = ImageChops.subtract(rounded_mask(n, n, r - 9 * s, 11 * s),
                               rounded_mask(n, n, r - 10 * s, 12 * s))
    lc = solid(n, n, (120, 160, 220))
    lc.putalpha(line.point(lambda v: v * 80 // 255))
    img.alpha_composite(lc)
    return down(img, PANEL_SIZE, PANEL_SIZE)


# ---------------------------------------------------------------- captions

def _dark_outline(img, mask, grow, drop, blur, opacity):
    """Lays a dark outline `grow` pixels wider than the letters of `mask`
    onto img, over its drop shadow `drop` pixels down and `blur` soft."""
    w, h = img.size
    outline = mask.filter(ImageFilter.MaxFilter(2 * grow + 1))
    img.alpha_composite(shadow_from(outline, (0, drop), blur, (0, 0, 10),
                                    opacity))
    oc = solid(w, h, INK)
    oc.putalpha(outline)
    img.alpha_composite(oc)


def caption(text, w, h, size, top, bottom, align="center", spacing=3):
    s = SS
    W, H = w * s, h * s
    f = _fit_font(FONT_BOLD, text, w - 16, size, s, spacing)
    if align == "center":
        cx = W / 2
    else:
        tw = f.getlength(text) + spacing * s * (len(text) - 1)
        cx = 6 * s + tw / 2
    m = text_mask(text, f, W, H, cx, H / 2, spacing=spacing * s)
    img = new(W, H)
    _dark_outline(img, m, int(1.6 * s), 3 * s, 2 * s, 0.6)
    box = m.getbbox()
    grad = vertical_gradient(W, H, [(box[1] / H, top), (box[3] / H, bottom)])
    img.alpha_composite(fill_with(m, grad))
    return down(img, w, h)


# ------------------------------------------------------------------- menu art

def _title(W, H, cy, size, s):
    """KOVRAT in the ball colours, with a dark outline."""
    text = "KOVRAT"
    f = font(FONT_BOLD, size * s)
    spacing = 6 * s
    widths = [f.getlength(ch) for ch in text]
    total = sum(widths) + spacing * (len(text) - 1)
    img = new(W, H)
    x = W / 2 - total / 2
    colours = [PALETTE[i][1] for i in (0, 3, 2, 1, 6, 5)]
    layers = []
    for ch, wch, col in zip(text, widths, colours):
        m = text_mask(ch, f, W, H, x + wch / 2, cy)
        layers.append((m, col))
        x += wch + spacing
    allm = Image.new("L", (W, H), 0)
    for m, _ in layers:
        allm = ImageChops.lighter(allm, m)
    _dark_outline(img, allm, int(2.5 * s), 5 * s, 4 * s, 0.7)
    box = allm.getbbox()
    for m, col in layers:
        grad = vertical_gradient(W, H, [(box[1] / H, lighten(col, 0.22)),
                                        (box[3] / H, darken(col, 0.12))])
        img.alpha_composite(fill_with(m, grad))
    # glossy band over the upper half of the letters
    band = Image.new("L", (W, H), 0)
    ImageDraw.Draw(band).rectangle((0, box[1], W, (box[1] + box[3]) / 2),
                                   fill=60)
    band = band.filter(ImageFilter.GaussianBlur(3 * s))
    gl = solid(W, H, (255, 255, 255))
    gl.putalpha(ImageChops.multiply(band, allm))
    img.alpha_composite(gl)
    return img


def demo():
    w, h = 600, 420
    s = SS
    img = new(w, h)
    title = _title(w * s, 150 * s, 78 * s, 112, s)
    img.alpha_composite(down(title, w, 150), (0, 0))
    # a small board: 8 x 3 cells, a line of five ready to go
    cols, rows, c = 8, 3, 62
    bw, bh = cols * c, rows * c
    ox, oy = (w - bw) // 2, 170 + (h - 170 - bh) // 2
    back = new(bw + 16, bh + 16)
    bm = rounded_mask(bw + 16, bh + 16, 20)
    back.alpha_composite(shadow_from(bm, (0, 3), 4, (0, 0, 10), 0.5))
    back.alpha_composite(fill_with(bm, solid(bw + 16, bh + 16,
                                             (60, 68, 96, 220))))
    img.alpha_composite(back, (ox - 8, oy - 8))
    t1 = cell(CELL_TONE_1).resize((c, c), Image.LANCZOS)
    t2 = cell(CELL_TONE_2).resize((c, c), Image.LANCZOS)
    for j in range(rows):
        for i in range(cols):
            img.alpha_composite(t1 if (i + j) % 2 == 0 else t2,
                                (ox + i * c, oy + j * c))
    layout = {(0, 0): 4, (2, 0): 0, (5, 0): 6, (7, 0): 3,
              (1, 1): 1, (2, 1): 1, (3, 1): 1, (4, 1): 1, (5, 1): 1,
              (7, 1): 5, (0, 2): 7, (3, 2): 2, (6, 2): 0}
    bsize = 56
    glow = effect_glow(bsize + 30)
    for (i, j), k in sorted(layout.items()):
        cx, cy = ox + i * c + c // 2, oy + j * c + c // 2 + 2
        if j == 1 and k == 1:
            img.alpha_composite(glow, (cx - glow.width // 2,
                                       cy - glow.height // 2))
        b = balls.render_ball(1, k, bsize, 25)
        img.alpha_composite(b, (cx - bsize // 2, cy - bsize // 2))
    # a couple of sparkles over the finished line
    for i, size, dy in ((1, 40, -20), (4, 52, -18), (3, 30, 16)):
        st = star_big(size)
        cx, cy = ox + i * c + c // 2 + 14, oy + c + c // 2 + dy
        img.alpha_composite(st, (cx - size // 2, cy - size // 2))
    return img


# -------------------------------------------------------------------- icon

def app_icon():
    s = SS
    n = 256 * s
    img = new(n, n)
    m = rounded_mask(n, n, 52 * s, 8 * s)
    img.alpha_composite(shadow_from(m, (0, 4 * s), 4 * s, (0, 0, 10), 0.5))
    grad = vertical_gradient(n, n, [(0, (54, 72, 120)), (1, (22, 28, 54))])
    img.alpha_composite(fill_with(m, grad))
    rim = ImageChops.subtract(m, rounded_mask(n, n, 48 * s, 12 * s))
    rc = solid(n, n, ACCENT)
    rc.putalpha(rim.point(lambda v: v * 120 // 255))
    img.alpha_composite(rc)
    img = down(img, 256, 256, dense=False)  # the icon theme has its own sizes
    c = 66
    ox = (256 - 3 * c) // 2
    t1 = cell(CELL_TONE_1).resize((c, c), Image.LANCZOS)
    t2 = cell(CELL_TONE_2).resize((c, c), Image.LANCZOS)
    for j in range(3):
        for i in range(3):
            img.alpha_composite(t1 if (i + j) % 2 == 0 else t2,
                                (ox + i * c, ox + j * c))
    glow = effect_glow(90)
    spots = {(0, 0): 3, (1, 1): 3, (2, 2): 3, (2, 0): 4, (0, 2): 0}
    for (i, j), k in sorted(spots.items()):
        cx, cy = ox + i * c + c // 2, ox + j * c + c // 2 + 2
        if k == 3:
            img.alpha_composite(glow, (cx - 45, cy - 45))
    for (i, j), k in sorted(spots.items()):
        cx, cy = ox + i * c + c // 2, ox + j * c + c // 2 + 2
        b = balls.render_ball(1, k, 62, 28)
        img.alpha_composite(b, (cx - 31, cy - 31))
    for (i, j), size in (((1, 1), 56), ((0, 0), 34)):
        st = star_big(size)
        cx, cy = ox + i * c + c // 2 + 13, ox + j * c + c // 2 - 12
        img.alpha_composite(st, (cx - size // 2, cy - size // 2))
    return img


# The sizes of the desktop's icon theme (hicolor) the icon is made in, and
# the window's own icon, which the game sets on its window at start.
ICON_SIZES = (48, 64, 128, 256)
WINDOW_ICON_SIZE = 96


def app_icon_svg():
    """The icon as a vector picture for the theme's "scalable" size: the same
    tile, board and balls as app_icon(), drawn with gradients."""
    c, ox = 66, (256 - 3 * 66) // 2
    spots = {(0, 0): 3, (1, 1): 3, (2, 2): 3, (2, 0): 4, (0, 2): 0}

    def rgb(col):
        return "#%02x%02x%02x" % col

    def mix(col, other, t):
        return tuple(int(round(a + (b - a) * t)) for a, b in zip(col, other))

    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" '
           'viewBox="0 0 256 256">',
           '<defs>',
           '<linearGradient id="tile" x1="0" y1="0" x2="0" y2="1">'
           '<stop offset="0" stop-color="#364878"/>'
           '<stop offset="1" stop-color="#161c36"/></linearGradient>']
    for k in sorted(set(spots.values())):
        col = PALETTE[k][1]
        out.append('<radialGradient id="ball%d" cx="0.38" cy="0.32" r="0.75">'
                   '<stop offset="0" stop-color="%s"/>'
                   '<stop offset="0.35" stop-color="%s"/>'
                   '<stop offset="1" stop-color="%s"/></radialGradient>'
                   % (k, rgb(mix(col, (255, 255, 255), 0.6)), rgb(col),
                      rgb(mix(col, (0, 0, 0), 0.55))))
    out.append('</defs>')
    out.append('<rect x="8" y="10" width="240" height="240" rx="44" '
               'fill="#00000a" fill-opacity="0.35"/>')
    out.append('<rect x="8" y="8" width="240" height="240" rx="44" '
               'fill="url(#tile)" stroke="%s" stroke-opacity="0.47" '
               'stroke-width="4"/>' % rgb(ACCENT))
    for j in range(3):
        for i in range(3):
            tone = CELL_TONE_1 if (i + j) % 2 == 0 else CELL_TONE_2
            out.append('<rect x="%d" y="%d" width="%d" height="%d" rx="6" '
                       'fill="%s"/>' % (ox + i * c + 3, ox + j * c + 3,
                                        c - 6, c - 6, rgb(tone)))
    for (i, j), k in sorted(spots.items()):
        cx, cy = ox + i * c + c // 2, ox + j * c + c // 2 + 2
        out.append('<circle cx="%d" cy="%d" r="28" fill="url(#ball%d)"/>'
                   % (cx, cy, k))
    for (i, j), size in (((1, 1), 56), ((0, 0), 34)):
        cx, cy = ox + i * c + c // 2 + 13, ox + j * c + c // 2 - 12
        a, b = size * 0.5, size * 0.09
        pts = [(cx, cy - a), (cx + b, cy - b), (cx + a, cy), (cx + b, cy + b),
               (cx, cy + a), (cx - b, cy + b), (cx - a, cy), (cx - b, cy - b)]
        out.append('<polygon points="%s" fill="#ffffff" fill-opacity="0.9"/>'
                   % " ".join("%.1f,%.1f" % p for p in pts))
    out.append('</svg>')
    return "\n".join(out) + "\n"


DESKTOP = """[Desktop Entry]
Type=Application
Name=Kovrat
Comment=Line up five balls of a colour on a 9 x 9 board
Exec=kovrat
Icon=kovrat
Categories=Game;LogicGame;
Keywords=puzzle;balls;lines;board;
Terminal=false
StartupWMClass=kovrat
"""


def build(out):
    r = out + "/res/"
    save_png(background(), r + "bg.png")
    save_png(cell(CELL_TONE_1), r + "bg_cell.png")
    save_png(cell(CELL_TONE_2), r + "bg_cell2.png")
    save_png(top_bar(), r + "bg_top.png")
    save_png(tool_button("MENU", _menu_icon), r + "btn_menu1.png")
    save_png(tool_button("UNDO", _undo_icon), r + "btn_undo.png")
    save_png(tool_button("HINT", _hint_icon), r + "btn_hint.png")
    save_png(hint_mark(), r + "mark_hint.png")
    save_png(tool_button("SKIN", _skin_icon), r + "btn_skin1.png")
    save_png(label_button(420, 100, "NEW GAME", (28, 150, 112),
                          icon=icon_plus), r + "btn_newgame.png")
    save_png(label_button(420, 100, "RESUME", (38, 112, 200),
                          icon=icon_play), r + "btn_resume.png")
    save_png(label_button(200, 100, "SHARE", (122, 86, 178), size=30,
                          icon=icon_share), r + "btn_share.png")
    save_png(label_button(200, 100, "RATE", (214, 140, 20), size=30,
                          icon=icon_star), r + "btn_rate.png")
    save_png(label_button(360, 100, "EXIT", (182, 62, 50), icon=icon_exit),
             r + "btn_exit.png")
    save_png(label_button(360, 100, "BACK", (74, 90, 136), icon=icon_back),
             r + "btn_back.png")
    save_png(sound_button(True), r + "btn_sound_on.png")
    save_png(sound_button(False), r + "btn_sound_off.png")
    save_png(panel(), r + "bg_menu1.png")
    save_png(caption("GAME OVER", 500, 90, 66, (255, 236, 160),
                     (240, 150, 40)), r + "txt_gameover.png")
    save_png(caption("SCORE", 300, 60, 42, (235, 245, 255), (150, 200, 240),
                     align="left"), r + "txt_yourscore.png")
    save_png(caption("BEST", 300, 60, 42, (255, 240, 180), ACCENT_WARM,
                     align="left"), r + "txt_highscore.png")
    save_png(demo(), r + "demo.png")
    icon = app_icon()
    for n in ICON_SIZES:
        picture = icon if n == 256 else icon.resize((n, n), Image.LANCZOS)
        save_png(picture, out + "/icons/hicolor/%dx%d/apps/kovrat.png" % (n, n))
    svg = out + "/icons/hicolor/scalable/apps/kovrat.svg"
    ensure_dir(svg)
    with open(svg, "w", newline="\n") as f:
        f.write(app_icon_svg())
    save_png(icon.resize((WINDOW_ICON_SIZE, WINDOW_ICON_SIZE), Image.LANCZOS),
             r + "icon.png")
    with open(out + "/kovrat.desktop", "w", newline="\n") as f:
        f.write(DESKTOP)
