"""The plain text font (BMFont text format) for the help and the options:
printable ASCII in DejaVu Sans Bold, white with a soft dark edge, so it
reads on the dark panels and on light art alike."""

from PIL import Image, ImageDraw, ImageFilter

from .common import FONT_BOLD, SS, ensure_dir, font, save_png

FACE = "Kovrat Text"
SIZE = 30             # pixel size of the face
PAD = 3               # room for the dark edge
PAGE_W, PAGE_H = 512, 256
CHARS = "".join(chr(c) for c in range(32, 127))


def _glyph(ch, fnt, ascent, line_h):
    """The glyph picture (white ink over a dark edge) and its advance."""
    s = SS
    advance = int(round(fnt.getlength(ch) / s))
    box = fnt.getbbox(ch)
    w = max(1, int((box[2] - box[0]) / s) + 2 * PAD + 2)
    m = Image.new("L", (w * s, (line_h + 2 * PAD) * s), 0)
    ImageDraw.Draw(m).text((PAD * s - box[0], PAD * s), ch, font=fnt,
                           fill=255)
    m = m.resize((w, line_h + 2 * PAD), Image.LANCZOS)
    edge = m.filter(ImageFilter.MaxFilter(3)).filter(
        ImageFilter.GaussianBlur(1.0)).point(lambda v: min(255, v * 2))
    img = Image.new("RGBA", m.size, (12, 16, 32, 255))
    img.putalpha(edge.point(lambda v: v * 200 // 255))
    ink = Image.new("RGBA", m.size, (255, 255, 255, 255))
    ink.putalpha(m)
    img.alpha_composite(ink)
    return img, advance, box[0] / s


def build(out):
    s = SS
    fnt = font(FONT_BOLD, SIZE * s)
    ascent, descent = fnt.getmetrics()
    line_h = int(round((ascent + descent) / s))
    base = int(round(ascent / s))
    page = Image.new("RGBA", (PAGE_W, PAGE_H), (0, 0, 0, 0))
    x, y, row_h = 1, 1, 0
    lines = []
    for ch in CHARS:
        img, adv, left = _glyph(ch, fnt, ascent, line_h)
        if ch == " ":
            img = Image.new("RGBA", (1, 1), (0, 0, 0, 0))
        w, h = img.size
        if x + w + 1 > PAGE_W:
            x, y, row_h = 1, y + row_h + 1, 0
        if y + h + 1 > PAGE_H:
            raise RuntimeError("text font page too small")
        page.alpha_composite(img, (x, y))
        xoff = int(round(left)) - PAD if ch != " " else 0
        yoff = -PAD if ch != " " else 0
        lines.append("char id=%d x=%d y=%d width=%d height=%d xoffset=%d "
                     "yoffset=%d xadvance=%d page=0 chnl=15"
                     % (ord(ch), x, y, w, h, xoff, yoff, adv))
        x += w + 1
        row_h = max(row_h, h)
    head = [
        'info face="%s" size=%d bold=1 italic=0 charset="" unicode=1 '
        'stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=1,1'
        % (FACE, SIZE),
        "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0"
        % (line_h, base, PAGE_W, PAGE_H),
        'page id=0 file="font_text.png"',
        "chars count=%d" % len(lines),
    ]
    path = "%s/fonts/font_text.fnt" % out
    ensure_dir(path)
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(head + lines) + "\n")
    save_png(page, "%s/fonts/font_text.png" % out)
