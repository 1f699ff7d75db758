#!/usr/bin/python3
"""Check the game's resource folder.

Usage: /usr/bin/python3 tools/check_resources.py RESOURCES [--names FILE]

Verifies that every file named in tools/resource_names.txt (or FILE) exists,
that pictures load, that the score font parses and has its page and the
glyphs the game draws, that each particle plist parses and names an existing
texture, that sounds are 16-bit mono PCM, and that each picture's copy for
high-density screens (name@2x.png) is twice its size.  Prints every problem found and
exits with status 1 if there is any, 0 otherwise.
"""

import os
import plistlib
import sys
import wave

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from art import bmfont  # noqa: E402

DEFAULT_NAMES = os.path.join(HERE, "resource_names.txt")

# Keys every particle system must carry, with the types the engine reads.
NUMBER = (int, float)
PARTICLE_KEYS = {
    "texture": str, "maxParticles": int, "duration": NUMBER,
    "emissionRate": NUMBER, "lifetime": NUMBER, "lifetimeVar": NUMBER,
    "angle": NUMBER, "angleVar": NUMBER, "speed": NUMBER,
    "speedVar": NUMBER, "gravityX": NUMBER, "gravityY": NUMBER,
    "positionVarX": NUMBER, "positionVarY": NUMBER, "startSize": NUMBER,
    "startSizeVar": NUMBER, "endSize": NUMBER, "endSizeVar": NUMBER,
    "startColor": list, "startColorVar": list, "endColor": list,
    "endColorVar": list, "spin": NUMBER, "spinVar": NUMBER, "additive": bool,
}
FONT_REQUIRED = "0123456789:"


def read_names(path):
    names = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                names.append(line)
    return names


def check_png(path, problems):
    try:
        with Image.open(path) as img:
            if img.format != "PNG":
                problems.append("%s: not a PNG (%s)" % (path, img.format))
                return None
            img.load()
            return img.convert("RGBA")
    except Exception as e:  # any decoding failure is a broken file
        problems.append("%s: picture does not load: %s" % (path, e))
        return None


def check_fnt(path, problems):
    try:
        fnt = bmfont.parse(path)
    except (OSError, ValueError, KeyError) as e:
        problems.append("%s: font does not parse: %s" % (path, e))
        return
    common, pages, chars = fnt["common"], fnt["pages"], fnt["chars"]
    if common["lineHeight"] <= 0:
        problems.append("%s: lineHeight must be positive" % path)
    if 0 not in pages:
        problems.append("%s: no page 0" % path)
        return
    page_path = os.path.join(os.path.dirname(path), pages[0])
    if not os.path.isfile(page_path):
        problems.append("%s: page picture %s is missing" % (path, pages[0]))
        return
    page = check_png(page_path, problems)
    if page is None:
        return
    for ch in FONT_REQUIRED:
        if ord(ch) not in chars:
            problems.append("%s: glyph %r is missing" % (path, ch))
    digits = {chars[ord(d)]["xadvance"] for d in "0123456789"
              if ord(d) in chars}
    if len(digits) > 1:
        problems.append("%s: digits have different advances %s"
                        % (path, sorted(digits)))
    for c in chars.values():
        if c["page"] != 0:
            problems.append("%s: char %d on missing page %d"
                            % (path, c["id"], c["page"]))
        if (c["x"] < 0 or c["y"] < 0 or c["x"] + c["width"] > page.width
                or c["y"] + c["height"] > page.height):
            problems.append("%s: char %d lies outside the page"
                            % (path, c["id"]))
    for ch in "0123456789:":
        c = chars.get(ord(ch))
        if c is None or c["width"] == 0:
            continue
        box = page.crop((c["x"], c["y"], c["x"] + c["width"],
                         c["y"] + c["height"])).getchannel("A").getbbox()
        if box is None:
            problems.append("%s: glyph %r is blank on the page" % (path, ch))


def check_plist(path, problems):
    try:
        with open(path, "rb") as f:
            data = plistlib.load(f)
    except Exception as e:  # plistlib raises several kinds
        problems.append("%s: plist does not parse: %s" % (path, e))
        return
    if not isinstance(data, dict):
        problems.append("%s: top level is not a dict" % path)
        return
    for key, kind in PARTICLE_KEYS.items():
        if key not in data:
            problems.append("%s: key %s is missing" % (path, key))
            continue
        v = data[key]
        if kind is bool:
            ok = isinstance(v, bool)
        else:
            ok = isinstance(v, kind) and not isinstance(v, bool)
        if not ok:
            problems.append("%s: key %s has the wrong type" % (path, key))
        elif kind is list and (len(v) != 4 or not all(
                isinstance(x, NUMBER) and 0.0 <= x <= 1.0 for x in v)):
            problems.append("%s: colour %s needs four values 0..1"
                            % (path, key))
    tex = data.get("texture")
    if isinstance(tex, str):
        tpath = os.path.join(os.path.dirname(path), tex)
        if not os.path.isfile(tpath):
            problems.append("%s: texture %s is missing" % (path, tex))
        else:
            check_png(tpath, problems)


def check_wav(path, problems):
    try:
        with wave.open(path, "rb") as w:
            if w.getsampwidth() != 2 or w.getnchannels() != 1:
                problems.append("%s: not 16-bit mono" % path)
            if w.getframerate() != 44100:
                problems.append("%s: rate is %d, not 44100"
                                % (path, w.getframerate()))
            if w.getnframes() == 0:
                problems.append("%s: no samples" % path)
    except (wave.Error, EOFError, OSError) as e:
        problems.append("%s: WAV does not load: %s" % (path, e))


def check_svg(path, problems):
    """A vector icon: well-formed XML whose root is a square <svg>."""
    import xml.etree.ElementTree as ET
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as e:
        problems.append("%s: SVG does not parse: %s" % (path, e))
        return
    if root.tag != "{http://www.w3.org/2000/svg}svg":
        problems.append("%s: the root is %s, not svg" % (path, root.tag))
    elif root.get("width") is None or root.get("width") != root.get("height"):
        problems.append("%s: not square" % path)


def check_sound_box(root, problems):
    """The 'on' picture is drawn over the 'off' one, so it must be the same
    size and cover it everywhere."""
    on_p = os.path.join(root, "res/btn_sound_on.png")
    off_p = os.path.join(root, "res/btn_sound_off.png")
    if not (os.path.isfile(on_p) and os.path.isfile(off_p)):
        return
    on, off = check_png(on_p, []), check_png(off_p, [])
    if on is None or off is None:
        return
    if on.size != off.size:
        problems.append("btn_sound_on.png %s and btn_sound_off.png %s differ "
                        "in size" % (on.size, off.size))
        return
    a_on, a_off = on.getchannel("A").load(), off.getchannel("A").load()
    for y in range(on.height):
        for x in range(on.width):
            if a_on[x, y] < a_off[x, y]:
                problems.append("btn_sound_on.png does not cover "
                                "btn_sound_off.png at (%d, %d)" % (x, y))
                return


def check(root, names):
    problems = []
    if not os.path.isdir(root):
        return ["%s: not a folder" % root]
    for name in names:
        path = os.path.join(root, name)
        if not os.path.isfile(path):
            problems.append("%s: missing" % path)
            continue
        if os.path.getsize(path) == 0:
            problems.append("%s: empty" % path)
            continue
        ext = os.path.splitext(name)[1].lower()
        if ext == ".png":
            check_png(path, problems)
        elif ext == ".fnt":
            check_fnt(path, problems)
        elif ext == ".plist":
            check_plist(path, problems)
        elif ext == ".wav":
            check_wav(path, problems)
        elif ext == ".svg":
            check_svg(path, problems)
    check_sound_box(root, problems)
    check_dense_copies(root, names, problems)
    return problems


def check_dense_copies(root, names, problems):
    """A picture's copy for high-density screens (name@2x.png) is exactly twice its size: the
    game measures both in the picture's units, so any other size would misplace it."""
    for name in names:
        base, ext = os.path.splitext(name)
        if not base.endswith("@2x"):
            continue
        single = base[:-3] + ext
        dense_path, single_path = os.path.join(root, name), os.path.join(root, single)
        if not os.path.isfile(single_path):
            problems.append("%s: no %s beside it" % (dense_path, single))
            continue
        if not os.path.isfile(dense_path):
            continue  # told as missing above
        try:
            with Image.open(dense_path) as d, Image.open(single_path) as s:
                if d.size != (2 * s.size[0], 2 * s.size[1]):
                    problems.append("%s: %d x %d, not twice the %d x %d of %s"
                                    % (dense_path, d.size[0], d.size[1], s.size[0],
                                       s.size[1], single))
        except OSError as e:
            problems.append("%s: %s" % (dense_path, e))


def main(argv):
    args = argv[1:]
    names_file = DEFAULT_NAMES
    if "--names" in args:
        i = args.index("--names")
        if i + 1 >= len(args):
            print(__doc__.strip(), file=sys.stderr)
            return 2
        names_file = args[i + 1]
        del args[i:i + 2]
    if len(args) != 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = args[0]
    names = read_names(names_file)
    problems = check(root, names)
    if problems:
        for p in problems:
            print("resource problem: " + p, file=sys.stderr)
        print("%d problem(s) in %s" % (len(problems), root), file=sys.stderr)
        return 1
    print("%d resource files in %s are fine" % (len(names), root))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
