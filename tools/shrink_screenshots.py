#!/usr/bin/env python3
"""Halves the full-size screenshots from kovrat_screenshots for the README.

    shrink_screenshots.py IN_DIR OUT_DIR

IN_DIR/<W>x<H>-<screen>.png becomes OUT_DIR/<screen>-<W>x<H>.png at half the width and height.
"""
import os
import re
import sys

from PIL import Image

NAME = re.compile(r"^(\d+x\d+)-([a-z-]+)\.png$")


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    src, dst = sys.argv[1], sys.argv[2]
    os.makedirs(dst, exist_ok=True)
    done = 0
    for name in sorted(os.listdir(src)):
        m = NAME.match(name)
        if not m:
            continue
        size, screen = m.groups()
        with Image.open(os.path.join(src, name)) as im:
            im = im.convert("RGB")
            half = im.resize((im.width // 2, im.height // 2), Image.LANCZOS)
        out = os.path.join(dst, f"{screen}-{size}.png")
        half.save(out, optimize=True)
        print(f"{out}: {half.width} x {half.height}, {os.path.getsize(out) // 1024} KiB")
        done += 1
    if done == 0:
        print(f"no screenshots in {src}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
