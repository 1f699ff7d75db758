"""Shared helpers for the Kovrat resource generator.

Everything here is deterministic: no clocks, no unseeded randomness, and PNGs
are written without any text or time chunks, so two runs give the same bytes.
"""

import math
import os
import random
import struct
import zlib

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

# Pictures are drawn this many times larger and then shrunk, which gives
# smooth anti-aliased edges from PIL's hard-edged drawing primitives.
SS = 4

FONT_DIR = "/usr/share/fonts/truetype/dejavu"
FONT_BOLD = os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf")
FONT_COND_BOLD = os.path.join(FONT_DIR, "DejaVuSansCondensed-Bold.ttf")

# Ball colours 0..7.  Based on the Okabe-Ito palette, which keeps its
# colours apart for deutan, protan and tritan vision; black is replaced by
# a pearl white because the board is dark, and lightness is spread widely so
# that even with no hue information the balls differ in brightness.
# The values were tuned with art/vision.py so that the closest pair stays at
# least 26 CIELAB units apart under full protan, deutan and tritan
# simulation.
PALETTE = [
    ("vermillion", (175, 61, 14)),
    ("sky blue", (77, 205, 250)),
    ("bluish green", (2, 149, 97)),
    ("yellow", (255, 214, 26)),
    ("blue", (28, 79, 189)),
    ("orange", (217, 135, 7)),
    ("reddish purple", (182, 111, 168)),
    ("pearl", (242, 242, 236)),
]

# Theme colours shared by the screen pieces.
INK = (24, 30, 48)            # darkest navy, used for text shadows
PANEL = (38, 46, 72)          # bars and panels
PANEL_LIGHT = (62, 74, 110)
ACCENT = (110, 200, 230)      # cool cyan trim
ACCENT_WARM = (240, 190, 80)  # warm gold trim


def ensure_dir(path):
    d = os.path.dirname(path)
    if d:
        os.makedirs(d, exist_ok=True)


def dense_path(path):
    """Where the double-size copy of a picture goes: res/x.png -> res/x@2x.png."""
    root, ext = os.path.splitext(path)
    return root + "@2x" + ext


def is_opaque(img):
    return img.getchannel("A").getextrema()[0] == 255


def write_opaque_png(img, path):
    """An opaque picture as an RGB PNG whose rows are stored unfiltered: the largest of them, the
    background, is decoded while the game opens its window, and this decodes in about 60 % of
    the time an RGBA PNG with adaptive filters takes (the textured background gains nothing
    from the filters in size either). No metadata chunks."""
    w, h = img.size
    rgb = img.convert("RGB").tobytes()
    rows = b"".join(b"\0" + rgb[y * w * 3:(y + 1) * w * 3] for y in range(h))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)  # 8 bits, RGB, no interlace
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def write_png(img, path):
    """RGBA, or RGB for an opaque picture (see write_opaque_png)."""
    if img.mode != "RGBA":
        img = img.convert("RGBA")
    if is_opaque(img):
        write_opaque_png(img, path)
    else:
        img.save(path, format="PNG", optimize=True)


def save_png(img, path):
    """Write a PNG with no metadata chunks (RGBA, or RGB for an opaque picture), and beside it the
    picture's copy at twice the size (name@2x.png) when it has one (see down)."""
    ensure_dir(path)
    dense = getattr(img, "dense", None)
    if img.mode != "RGBA":
        img = img.convert("RGBA")
    write_png(img, path)
    if dense is None:
        return
    # A picture changed after it was shrunk would get a copy that no longer matches it.
    w, h = img.size
    again = dense.resize((w, h), Image.LANCZOS)
    diff = ImageChops.difference(again, img).resize((1, 1), Image.BOX).getpixel((0, 0))
    if max(diff) > 3:
        raise RuntimeError("%s was changed after down(); its @2x copy would differ" % path)
    write_png(dense, dense_path(path))


def new(w, h, color=(0, 0, 0, 0)):
    return Image.new("RGBA", (w, h), color)


# Pictures the game loads also come at twice their size, for high-density screens: each one
# shrunk from its supersampled drawing keeps a copy shrunk to DENSE times the size, which
# save_png writes beside it.
DENSE = 2


def down(img, w, h, dense=True):
    """Shrink a supersampled picture to its final size (keeping the copy at DENSE times it)."""
    out = img.resize((w, h), Image.LANCZOS)
    if dense:
        out.dense = img.resize((w * DENSE, h * DENSE), Image.LANCZOS).convert("RGBA")
    return out


def clamp(v, lo=0, hi=255):
    return lo if v < lo else hi if v > hi else v


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


def lighten(c, t):
    return mix(c, (255, 255, 255), t)


def darken(c, t):
    return mix(c, (0, 0, 0), t)


def luminance(c):
    """Relative luminance (WCAG) of an sRGB colour given as 0..255."""
    def lin(v):
        v /= 255.0
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (lin(v) for v in c[:3])
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def font(path, size):
    return ImageFont.truetype(path, size)


def rounded_mask(w, h, r, inset=0):
    """An L mask with a filled rounded rectangle, at the given size."""
    m = Image.new("L", (w, h), 0)
    ImageDraw.Draw(m).rounded_rectangle(
        (inset, inset, w - 1 - inset, h - 1 - inset), r, fill=255)
    return m


def vertical_gradient(w, h, stops):
    """RGBA picture with a vertical gradient; stops are (pos 0..1, colour)."""
    col = Image.new("RGBA", (1, h))
    px = col.load()
    for y in range(h):
        t = y / max(1, h - 1)
        for i in range(len(stops) - 1):
            p0, c0 = stops[i]
            p1, c1 = stops[i + 1]
            if t <= p1 or i == len(stops) - 2:
                u = 0.0 if p1 == p0 else clamp((t - p0) / (p1 - p0), 0.0, 1.0)
                c = mix(c0, c1, u)
                if len(c) == 3:
                    c = c + (255,)
                px[0, y] = c
                break
    return col.resize((w, h), Image.NEAREST)


def fill_with(mask, fill_img):
    """Picture of fill_img shown through an L mask."""
    out = fill_img.copy()
    a = ImageChops.multiply(out.getchannel("A"), mask)
    out.putalpha(a)
    return out


def solid(w, h, color):
    if len(color) == 3:
        color = color + (255,)
    return Image.new("RGBA", (w, h), color)


def shadow_from(mask, offset, blur, color=(0, 0, 0), opacity=0.5):
    """A blurred shadow picture from an L mask, same size as the mask."""
    w, h = mask.size
    m = Image.new("L", (w, h), 0)
    m.paste(mask, offset)
    m = m.filter(ImageFilter.GaussianBlur(blur))
    m = m.point(lambda v: int(v * opacity))
    out = solid(w, h, color)
    out.putalpha(m)
    return out


def glow_from(mask, blur, color, opacity=1.0):
    return shadow_from(mask, (0, 0), blur, color, opacity)


def over(base, top, pos=(0, 0)):
    """Alpha-composite top over base at pos, in place, and return base."""
    if top.size == base.size and pos == (0, 0):
        base.alpha_composite(top)
    else:
        base.alpha_composite(top, dest=pos)
    return base


def noise_image(w, h, seed, amount=1.0, smooth=1):
    """Deterministic grey noise (L) of mean 128, optionally smoothed."""
    rnd = random.Random(seed)
    sw, sh = max(1, w // smooth), max(1, h // smooth)
    data = bytes(clamp(int(128 + rnd.gauss(0, 40) * amount))
                 for _ in range(sw * sh))
    img = Image.frombytes("L", (sw, sh), data)
    if smooth > 1:
        img = img.resize((w, h), Image.BICUBIC)
    return img


def text_size(fnt, text):
    box = fnt.getbbox(text)
    return box[2] - box[0], box[3] - box[1], box


def text_mask(text, fnt, w, h, cx, cy, spacing=0):
    """L mask with text centred on (cx, cy) (ink box centre)."""
    m = Image.new("L", (w, h), 0)
    d = ImageDraw.Draw(m)
    if spacing == 0:
        tw, th, box = text_size(fnt, text)
        d.text((cx - tw / 2 - box[0], cy - th / 2 - box[1]), text,
               font=fnt, fill=255)
        return m
    # letter-spaced text
    widths = [fnt.getlength(ch) for ch in text]
    total = sum(widths) + spacing * (len(text) - 1)
    _, th, box = text_size(fnt, text)
    x = cx - total / 2
    for ch, wch in zip(text, widths):
        d.text((x, cy - th / 2 - box[1]), ch, font=fnt, fill=255)
        x += wch + spacing
    return m


def mask_bbox_width(mask):
    box = mask.getbbox()
    return 0 if box is None else box[2] - box[0]


def circle_mask(size, cx, cy, r):
    m = Image.new("L", size, 0)
    ImageDraw.Draw(m).ellipse((cx - r, cy - r, cx + r, cy + r), fill=255)
    return m


def star_points(cx, cy, r_out, r_in, n=5, rot=-90.0):
    pts = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts
