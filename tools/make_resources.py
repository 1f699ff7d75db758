#!/usr/bin/python3
"""Generate every resource file the game loads.

Usage: /usr/bin/python3 tools/make_resources.py [OUTDIR]   (default: resources)

The output is fully determined by this code (fixed seeds, no timestamps),
so running it twice gives byte-identical files.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from art import balls, comfort, effects, font, scores, sounds, textfont, ui  # noqa: E402

STEPS = (
    ("balls", balls.build),
    ("screen pieces", ui.build),
    ("effects", effects.build),
    ("play comfort pieces", comfort.build),
    ("scores pieces", scores.build),
    ("font", font.build),
    ("text font", textfont.build),
    ("sounds", sounds.build),
)


def main(argv):
    if len(argv) > 2 or (len(argv) == 2 and argv[1] in ("-h", "--help")):
        print(__doc__.strip())
        return 0 if len(argv) == 2 else 2
    out = argv[1] if len(argv) == 2 else "resources"
    os.makedirs(out, exist_ok=True)
    for name, step in STEPS:
        print("making %s..." % name, flush=True)
        step(out)
    print("done: %s" % out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
