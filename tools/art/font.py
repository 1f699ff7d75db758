"""The digital score font (BMFont text format).

Digits, ':', '-', '.' and space are drawn as slanted seven-segment glyphs
with faint unlit segments, like an LCD; letters A-Z are DejaVu Sans
Condensed Bold in the same slant and glow.  All digits share one advance so
numbers do not jiggle as they change.
"""

from PIL import Image, ImageDraw, ImageFilter

from .common import FONT_COND_BOLD, SS, dense_path, ensure_dir, font, save_png

FACE = "Kovrat Digital"
LINE_HEIGHT = 56
CAP_TOP = 6           # first row of ink below the line top
GLYPH_H = 44          # height of digits and capitals
BASE = CAP_TOP + GLYPH_H
DIGIT_W = 26          # width of a digit's body
DIGIT_ADVANCE = 34
THICK = 6.4           # segment thickness
GAP = 1.1             # gap between neighbouring segments
SLANT = 0.08          # horizontal shift per unit of height
PAD = 6               # room around each glyph for the glow
PAGE_W, PAGE_H = 512, 512

SEGMENTS = {
    "0": "abcdef", "1": "bc", "2": "abged", "3": "abgcd", "4": "fgbc",
    "5": "afgcd", "6": "afgedc", "7": "abc", "8": "abcdefg", "9": "abcdfg",
    "-": "g",
}


def _hseg(x0, x1, y, t):
    h = t / 2
    return [(x0, y), (x0 + h, y - h), (x1 - h, y - h), (x1, y),
            (x1 - h, y + h), (x0 + h, y + h)]


def _vseg(x, y0, y1, t):
    h = t / 2
    return [(x, y0), (x + h, y0 + h), (x + h, y1 - h), (x, y1),
            (x - h, y1 - h), (x - h, y0 + h)]


def _segment_polys(ox, oy, s):
    """Polygons of the seven segments for a digit whose body starts at
    (ox, oy), in a drawing s times larger than the final picture."""
    w, hgt, t, g = DIGIT_W * s, GLYPH_H * s, THICK * s, GAP * s
    h2 = t / 2
    left, right = ox + h2, ox + w - h2
    top, mid, bot = oy + h2, oy + hgt / 2, oy + hgt - h2
    return {
        "a": _hseg(left + g, right - g, top, t),
        "g": _hseg(left + g, right - g, mid, t),
        "d": _hseg(left + g, right - g, bot, t),
        "f": _vseg(left, top + g, mid - g, t),
        "b": _vseg(right, top + g, mid - g, t),
        "e": _vseg(left, mid + g, bot - g, t),
        "c": _vseg(right, mid + g, bot - g, t),
    }


def _slant(img, baseline):
    """Lean the picture to the right, pivoting on the baseline row."""
    k = SLANT
    return img.transform(img.size, Image.AFFINE,
                         (1, k, -k * baseline, 0, 1, 0),
                         resample=Image.BICUBIC)


def _glyph_masks(ch, k=1):
    """Return (lit, ghost, body_width, advance) for one character.

    The masks are final-size L pictures whose row PAD is the ink top and
    whose column PAD is the start of the body; with k = 2 they are twice
    that size (for the page's copy for high-density screens)."""
    s = SS
    slant_room = int(SLANT * GLYPH_H + 1)
    if ch in SEGMENTS or ch == " ":
        body_w, advance = DIGIT_W, DIGIT_ADVANCE
    elif ch == ":":
        body_w, advance = int(THICK + 1), 16
    elif ch == ".":
        body_w, advance = int(THICK + 1), 14
    else:
        fnt = font(FONT_COND_BOLD, int(GLYPH_H / 0.73 * s))
        box = fnt.getbbox(ch)
        body_w = int((box[2] - box[0]) / s + 1)
        advance = body_w + 6
    w = body_w + 2 * PAD + slant_room
    h = GLYPH_H + 2 * PAD
    lit = Image.new("L", (w * s, h * s), 0)
    ghost = Image.new("L", (w * s, h * s), 0)
    dl, dg = ImageDraw.Draw(lit), ImageDraw.Draw(ghost)
    ox, oy = PAD * s, PAD * s
    if ch in SEGMENTS or ch == " ":
        on = SEGMENTS.get(ch, "")
        for name, poly in _segment_polys(ox, oy, s).items():
            (dl if name in on else dg).polygon(poly, fill=255)
    elif ch in ":.":
        t = THICK * s
        rows = (0.30, 0.72) if ch == ":" else (1.0,)
        for fy in rows:
            cy = oy + GLYPH_H * s * fy - (t / 2 if ch == "." else 0)
            dl.rectangle((ox, cy - t / 2, ox + t, cy + t / 2), fill=255)
    else:
        box = fnt.getbbox(ch)
        dl.text((ox - box[0], oy - box[1]), ch, font=fnt, fill=255)
    baseline = (PAD + GLYPH_H) * s
    lit = _slant(lit, baseline).resize((w * k, h * k), Image.LANCZOS)
    ghost = _slant(ghost, baseline).resize((w * k, h * k), Image.LANCZOS)
    return lit, ghost, advance


GLOW = (120, 210, 255)


def render_glyph(ch, k=1):
    """The glyph's picture and advance; k = 2 draws it at twice the size, its edge and glow
    twice as wide."""
    lit, ghost, advance = _glyph_masks(ch, k)
    w, h = lit.size
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    # dark soft outline keeps the glyphs readable on light backgrounds
    edge = lit.filter(ImageFilter.MaxFilter(2 * k + 1)).filter(
        ImageFilter.GaussianBlur(1.2 * k)).point(lambda v: int(v * 0.55))
    dark = Image.new("RGBA", (w, h), (10, 20, 40, 255))
    dark.putalpha(edge)
    img.alpha_composite(dark)
    glow = lit.filter(ImageFilter.GaussianBlur(3.0 * k)).point(
        lambda v: min(255, int(v * 1.1)))
    g = Image.new("RGBA", (w, h), GLOW + (255,))
    g.putalpha(glow)
    img.alpha_composite(g)
    gh = Image.new("RGBA", (w, h), (200, 230, 255, 255))
    gh.putalpha(ghost.point(lambda v: v * 26 // 255))
    img.alpha_composite(gh)
    core = Image.new("RGBA", (w, h), (255, 255, 255, 255))
    core.putalpha(lit)
    img.alpha_composite(core)
    return img, advance


CHARS = " 0123456789:-." + "ABCDEFGHIJKLMNOPQRSTUVWXYZ"


def build(out):
    page = Image.new("RGBA", (PAGE_W, PAGE_H), (0, 0, 0, 0))
    # The copy for high-density screens: every glyph at twice the size and place.
    dense = Image.new("RGBA", (2 * PAGE_W, 2 * PAGE_H), (0, 0, 0, 0))
    x, y, row_h = 1, 1, 0
    lines = []
    for ch in CHARS:
        img, adv = render_glyph(ch)
        if ch != " ":
            dense.alpha_composite(render_glyph(ch, 2)[0], (2 * x, 2 * y))
        w, h = img.size
        if ch == " ":
            # nothing to draw; keep a tiny empty cell for the record
            w, h = 1, 1
            img = Image.new("RGBA", (1, 1), (0, 0, 0, 0))
        if x + w + 1 > PAGE_W:
            x, y = 1, y + row_h + 1
            row_h = 0
        if y + h + 1 > PAGE_H:
            raise RuntimeError("font page too small")
        page.alpha_composite(img, (x, y))
        xoff = -PAD if ch != " " else 0
        yoff = CAP_TOP - PAD if ch != " " else 0
        if ch == " ":
            pass
        elif ch in ":.":
            xoff += (adv - int(THICK + 1)) // 2
        elif ch not in SEGMENTS:
            xoff += (adv - (w - 2 * PAD - int(SLANT * GLYPH_H + 1))) // 2
        else:
            xoff += (DIGIT_ADVANCE - DIGIT_W) // 2
        lines.append("char id=%d x=%d y=%d width=%d height=%d xoffset=%d "
                     "yoffset=%d xadvance=%d page=0 chnl=15"
                     % (ord(ch), x, y, w, h, xoff, yoff, adv))
        x += w + 1
        row_h = max(row_h, h)
    head = [
        'info face="%s" size=%d bold=0 italic=0 charset="" unicode=1 '
        'stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=1,1'
        % (FACE, LINE_HEIGHT),
        "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0"
        % (LINE_HEIGHT, BASE, PAGE_W, PAGE_H),
        'page id=0 file="font_digital.png"',
        "chars count=%d" % len(lines),
    ]
    path = "%s/fonts/font_digital.fnt" % out
    ensure_dir(path)
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(head + lines) + "\n")
    save_png(page, "%s/fonts/font_digital.png" % out)
    save_png(dense, dense_path("%s/fonts/font_digital.png" % out))
