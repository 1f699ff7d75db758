"""Reading and drawing BMFont text-format fonts (used by the checker and the
mock-up screens)."""

import os
import shlex

from PIL import Image


CHAR_FIELDS = ("id", "x", "y", "width", "height", "xoffset", "yoffset", "xadvance", "page")
COMMON_FIELDS = ("lineHeight", "base", "scaleW", "scaleH", "pages")


def parse(path):
    """Parse a BMFont .fnt text file into a dict with 'info', 'common',
    'pages' (id -> file) and 'chars' (code -> dict of ints).  Raises
    ValueError (or KeyError for a page without an id) on a malformed file."""
    font = {"info": None, "common": None, "pages": {}, "chars": {}}
    with open(path, encoding="utf-8") as f:
        for num, raw in enumerate(f, 1):
            line = raw.strip()
            if not line:
                continue
            parts = shlex.split(line)
            tag, fields = parts[0], {}
            for p in parts[1:]:
                if "=" not in p:
                    raise ValueError("line %d: bad field %r" % (num, p))
                k, v = p.split("=", 1)
                fields[k] = v
            if tag == "info":
                font["info"] = fields
            elif tag == "common":
                font["common"] = {k: int(v) for k, v in fields.items()}
            elif tag == "page":
                font["pages"][int(fields["id"])] = fields["file"]
            elif tag == "char":
                c = {k: int(v) for k, v in fields.items()}
                for k in CHAR_FIELDS:
                    if k not in c:
                        raise ValueError("line %d: char without %s" % (num, k))
                font["chars"][c["id"]] = c
            elif tag in ("chars", "kernings", "kerning"):
                pass
            else:
                raise ValueError("line %d: unknown line %r" % (num, tag))
    if font["info"] is None or font["common"] is None:
        raise ValueError("missing info or common line")
    for k in COMMON_FIELDS:
        if k not in font["common"]:
            raise ValueError("common line without %s" % k)
    return font


class Renderer:
    def __init__(self, path):
        self.font = parse(path)
        folder = os.path.dirname(path)
        self.page = Image.open(
            os.path.join(folder, self.font["pages"][0])).convert("RGBA")

    def width(self, text):
        return sum(self.font["chars"][ord(ch)]["xadvance"] for ch in text)

    def render(self, text, scale=1.0):
        """Picture of the text line: width = sum of advances, height =
        lineHeight (before scaling)."""
        lh = self.font["common"]["lineHeight"]
        w = self.width(text)
        pad = 16
        img = Image.new("RGBA", (w + 2 * pad, lh + 2 * pad), (0, 0, 0, 0))
        x = pad
        for ch in text:
            c = self.font["chars"][ord(ch)]
            g = self.page.crop((c["x"], c["y"], c["x"] + c["width"],
                                c["y"] + c["height"]))
            img.alpha_composite(g, (x + c["xoffset"], pad + c["yoffset"]))
            x += c["xadvance"]
        if scale != 1.0:
            img = img.resize((max(1, int(img.width * scale)),
                              max(1, int(img.height * scale))),
                             Image.LANCZOS)
        return img, int(pad * scale), int(w * scale), int(lh * scale)
