"""Ball pictures for the three skins.

skin1: glossy sphere with a bright highlight and a soft shadow.
skin2: flat disc with a darker rim and a faint inner shade, no gloss.
skin3: soft matte sphere with a symbol per colour, so colour alone never
       carries the game.
"""

import math

from PIL import Image, ImageDraw, ImageFilter

from .common import (PALETTE, SS, INK, darken, down, lighten,
                     luminance, mix, new, save_png, shadow_from, star_points)

# Full-size balls: 68 units across on a 76 x 76 canvas, ball centred.
BIG_CANVAS = 76
BIG_RADIUS = 34
# Preview balls: 28 units across on a 32 x 32 canvas.
SMALL_CANVAS = 32
SMALL_RADIUS = 14

SYMBOLS = ["circle", "triangle", "square", "diamond", "star", "cross",
           "heart", "hexagon"]

_LIGHT = (-0.42, -0.62, 0.66)


def _norm(v):
    n = math.sqrt(sum(c * c for c in v))
    return tuple(c / n for c in v)


def _sphere(size, r, base, gloss):
    """Shade a sphere of radius r (supersampled units) centred on the canvas.

    gloss 1.0 gives the shiny look, 0.0 a soft matte one.
    """
    img = new(size, size)
    px = img.load()
    c = size / 2.0
    lx, ly, lz = _norm(_LIGHT)
    deep = mix(darken(base, 0.55), (20, 16, 40), 0.25)
    bright = lighten(base, 0.45)
    bounce = lighten(base, 0.25)
    shine_pow = 28 if gloss > 0.5 else 9
    r2 = r * r
    for y in range(size):
        dy = y + 0.5 - c
        for x in range(size):
            dx = x + 0.5 - c
            d2 = dx * dx + dy * dy
            if d2 > r2:
                continue
            nx, ny = dx / r, dy / r
            nz = math.sqrt(max(0.0, 1.0 - nx * nx - ny * ny))
            ndl = nx * lx + ny * ly + nz * lz
            diff = max(0.0, ndl)
            k = 0.18 + 0.92 * diff
            if k < 1.0:
                col = mix(deep, base, k)
            else:
                col = mix(base, bright, min(1.0, (k - 1.0) * 2.0))
            # light bounced up from the board onto the lower rim
            rim = max(0.0, ny) ** 2 * (1.0 - nz) ** 1.5
            col = mix(col, bounce, min(1.0, rim * 0.9))
            # darker outline to keep the silhouette crisp on light cells
            edge = (1.0 - nz) ** 6
            col = mix(col, deep, edge * 0.6)
            # Phong highlight, viewer along +z
            rz = 2.0 * ndl * nz - lz
            shine = max(0.0, rz) ** shine_pow * (0.75 * gloss + 0.18)
            col = mix(col, (255, 255, 255), min(1.0, shine))
            px[x, y] = col + (255,)
    if gloss > 0.5:
        # a crisp window highlight near the top-left gives the gloss
        hl = Image.new("L", (size, size), 0)
        d = ImageDraw.Draw(hl)
        hx, hy = c - r * 0.36, c - r * 0.50
        d.ellipse((hx - r * 0.30, hy - r * 0.19, hx + r * 0.30,
                   hy + r * 0.19), fill=210)
        hl = hl.rotate(35, center=(hx, hy), resample=Image.BICUBIC)
        hl = hl.filter(ImageFilter.GaussianBlur(r * 0.05))
        white = Image.new("RGBA", (size, size), (255, 255, 255, 255))
        white.putalpha(hl)
        img.alpha_composite(white)
    return img


def _flat(size, r, base):
    img = new(size, size)
    d = ImageDraw.Draw(img)
    c = size / 2.0
    rim = darken(base, 0.22)
    d.ellipse((c - r, c - r, c + r, c + r), fill=rim + (255,))
    ri = r * 0.88
    ox, oy = -r * 0.03, -r * 0.05
    d.ellipse((c + ox - ri, c + oy - ri, c + ox + ri, c + oy + ri),
              fill=base + (255,))
    # faint inner shade: a lighter flat disc, offset toward the light
    rc = r * 0.58
    d.ellipse((c - r * 0.10 - rc, c - r * 0.14 - rc, c - r * 0.10 + rc,
               c - r * 0.14 + rc), fill=lighten(base, 0.10) + (255,))
    return img


def _symbol_mask(size, r, name):
    """L mask of the symbol, fitted inside radius r around the centre."""
    m = Image.new("L", (size, size), 0)
    d = ImageDraw.Draw(m)
    c = size / 2.0
    s = r * 0.50  # half extent of the symbol
    if name == "circle":
        d.ellipse((c - s * 0.82, c - s * 0.82, c + s * 0.82, c + s * 0.82),
                  fill=255)
        ri = s * 0.42
        d.ellipse((c - ri, c - ri, c + ri, c + ri), fill=0)
    elif name == "triangle":
        h = s * 1.0
        d.polygon([(c, c - h), (c + h * 0.98, c + h * 0.72),
                   (c - h * 0.98, c + h * 0.72)], fill=255)
    elif name == "square":
        q = s * 0.74
        d.rounded_rectangle((c - q, c - q, c + q, c + q), s * 0.12, fill=255)
    elif name == "diamond":
        q = s * 1.10
        d.polygon([(c, c - q), (c + q * 0.80, c), (c, c + q),
                   (c - q * 0.80, c)], fill=255)
    elif name == "star":
        d.polygon(star_points(c, c + s * 0.06, s * 1.05, s * 0.45),
                  fill=255)
    elif name == "cross":
        t = s * 0.30
        q = s * 0.90
        d.rectangle((c - t, c - q, c + t, c + q), fill=255)
        d.rectangle((c - q, c - t, c + q, c + t), fill=255)
    elif name == "heart":
        q = s * 0.92
        lobe = q * 0.52
        ly = c - q * 0.30
        d.ellipse((c - 2 * lobe + q * 0.04, ly - lobe, c + q * 0.04,
                   ly + lobe), fill=255)
        d.ellipse((c - q * 0.04, ly - lobe, c + 2 * lobe - q * 0.04,
                   ly + lobe), fill=255)
        d.polygon([(c - q * 0.98, ly + lobe * 0.30),
                   (c + q * 0.98, ly + lobe * 0.30),
                   (c, c + q * 0.95)], fill=255)
    elif name == "hexagon":
        q = s * 0.92
        pts = [(c + q * math.cos(math.radians(a)),
                c + q * math.sin(math.radians(a)))
               for a in range(0, 360, 60)]
        d.polygon(pts, fill=255)
    else:
        raise ValueError(name)
    return m


def symbol_color(base):
    """Dark symbol on light balls, white symbol on dark ones."""
    return INK if luminance(base) > 0.30 else (255, 255, 255)


def _add_symbol(img, r, index, base):
    size = img.size[0]
    m = _symbol_mask(size, r, SYMBOLS[index])
    col = symbol_color(base)
    # a thin halo of the opposite tone lifts the symbol off the ball
    halo_col = lighten(base, 0.35) if col == INK else darken(base, 0.45)
    halo = shadow_from(m.filter(ImageFilter.MaxFilter(2 * (size // 100) + 1)),
                       (0, 0), size / 90.0, halo_col, 0.85)
    img.alpha_composite(halo)
    sym = Image.new("RGBA", (size, size), col + (255,))
    sym.putalpha(m)
    img.alpha_composite(sym)


def render_ball(skin, index, canvas, radius):
    """Return the final RGBA picture of ball `index` for `skin`."""
    base = PALETTE[index][1]
    size = canvas * SS
    r = radius * SS
    if skin == 1:
        body = _sphere(size, r, base, gloss=1.0)
        shadow_off, shadow_blur, shadow_op = (0, int(2.5 * SS)), 2.2 * SS, 0.55
    elif skin == 2:
        body = _flat(size, r, base)
        shadow_off, shadow_blur, shadow_op = (0, int(2 * SS)), 0.9 * SS, 0.40
    else:
        body = _sphere(size, r, base, gloss=0.0)
        _add_symbol(body, r, index, base)
        shadow_off, shadow_blur, shadow_op = (0, int(2.5 * SS)), 2.0 * SS, 0.50
    # shadow from the ball's own silhouette, shrunk a little
    sil = body.getchannel("A")
    shadow = shadow_from(sil, shadow_off, shadow_blur, (8, 8, 20), shadow_op)
    shadow.alpha_composite(body)
    return down(shadow, canvas, canvas)


def build(out):
    for skin in (1, 2, 3):
        for i in range(len(PALETTE)):
            big = render_ball(skin, i, BIG_CANVAS, BIG_RADIUS)
            save_png(big, "%s/res/skin%d/%d-hd.png" % (out, skin, i))
            small = render_ball(skin, i, SMALL_CANVAS, SMALL_RADIUS)
            save_png(small, "%s/res/skin%d/%d.png" % (out, skin, i))
