"""The text font of on-screen notices (BMFont text format).

Printable ASCII in DejaVu Sans Bold, white with a soft dark edge so that it
reads on the board, the panels and the background alike.  Glyphs share one
baseline; the page is packed in rows.
"""

from PIL import Image, ImageDraw, ImageFilter

from .common import FONT_BOLD, SS, dense_path, ensure_dir, font, save_png

FACE = "Kovrat Text"
SIZE = 30             # pixel size of the face
PAD = 3               # room around each glyph for the edge
PAGE_W, PAGE_H = 512, 256
CHARS = "".join(chr(c) for c in range(32, 127))


def _glyph(fnt, ch, ascent, descent, k=1):
    """The glyph on a cell from the line's top to its bottom, with its
    bounds: (picture, left bearing, advance); k = 2 draws it at twice the
    size (for the page's copy for high-density screens)."""
    left, _, right, _ = fnt.getbbox(ch, anchor="ls")
    advance = fnt.getlength(ch)
    w = max(1, int(right - left) // SS + 2 * PAD + 1)
    h = (ascent + descent) // SS + 2 * PAD
    mask = Image.new("L", (w * SS, h * SS), 0)
    ImageDraw.Draw(mask).text((PAD * SS - left, PAD * SS + ascent), ch,
                              font=fnt, fill=255, anchor="ls")
    w, h = w * k, h * k
    mask = mask.resize((w, h), Image.LANCZOS)
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    edge = mask.filter(ImageFilter.MaxFilter(2 * k + 1)).filter(
        ImageFilter.GaussianBlur(1.0 * k)).point(lambda v: int(v * 0.8))
    dark = Image.new("RGBA", (w, h), (8, 14, 30, 255))
    dark.putalpha(edge)
    img.alpha_composite(dark)
    white = Image.new("RGBA", (w, h), (255, 255, 255, 255))
    white.putalpha(mask)
    img.alpha_composite(white)
    return img, left / SS, advance / SS


def build(out):
    fnt = font(FONT_BOLD, SIZE * SS)
    ascent, descent = fnt.getmetrics()
    line_height = (ascent + descent) // SS
    base = ascent // SS
    page = Image.new("RGBA", (PAGE_W, PAGE_H), (0, 0, 0, 0))
    dense = Image.new("RGBA", (2 * PAGE_W, 2 * PAGE_H), (0, 0, 0, 0))
    x, y, row_h = 1, 1, 0
    lines = []
    for ch in CHARS:
        if ch == " ":
            img, left, adv = Image.new("RGBA", (1, 1)), 0.0, fnt.getlength(" ") / SS
        else:
            img, left, adv = _glyph(fnt, ch, ascent, descent)
        w, h = img.size
        if x + w + 1 > PAGE_W:
            x, y, row_h = 1, y + row_h + 1, 0
        if y + h + 1 > PAGE_H:
            raise RuntimeError("text font page too small")
        page.alpha_composite(img, (x, y))
        if ch != " ":
            dense.alpha_composite(_glyph(fnt, ch, ascent, descent, 2)[0], (2 * x, 2 * y))
        xoff = int(round(left)) - PAD if ch != " " else 0
        yoff = -PAD if ch != " " else 0
        lines.append("char id=%d x=%d y=%d width=%d height=%d xoffset=%d "
                     "yoffset=%d xadvance=%d page=0 chnl=15"
                     % (ord(ch), x, y, w, h, xoff, yoff, int(round(adv))))
        x += w + 1
        row_h = max(row_h, h)
    head = [
        'info face="%s" size=%d bold=1 italic=0 charset="" unicode=1 '
        'stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=1,1'
        % (FACE, SIZE),
        "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0"
        % (line_height, base, PAGE_W, PAGE_H),
        'page id=0 file="font_text.png"',
        "chars count=%d" % len(lines),
    ]
    path = "%s/fonts/font_text.fnt" % out
    ensure_dir(path)
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(head + lines) + "\n")
    save_png(page, "%s/fonts/font_text.png" % out)
    save_png(dense, dense_path("%s/fonts/font_text.png" % out))
