#!/usr/bin/python3
"""Finds every resource name written in the game's sources and checks it exists.

Names are the string literals that start with res/, effect/, sound/ or fonts/. A name with printf
fields is expanded the way the game fills them: "skin%d" with skins 1 to 3, "%s" with "skin3"
(the top bar's previews) and a picture number with the colours 0 to 7.
"""
import itertools
import os
import re
import sys

LITERAL = re.compile(r'"((?:res|effect|sound|fonts)/[^"\\]*)"')
FIELD = re.compile(r"%[ds]")


def expansions(name):
    fields = FIELD.findall(name)
    if not fields:
        return [name]
    choices = []
    for i, f in enumerate(fields):
        if f == "%s":
            choices.append(["skin1", "skin2", "skin3"])
        elif i == 0 and "skin%d" in name:
            choices.append([str(s) for s in (1, 2, 3)])
        else:
            choices.append([str(c) for c in range(8)])
    out = []
    for combo in itertools.product(*choices):
        it = iter(combo)
        out.append(FIELD.sub(lambda m: next(it), name))
    return out


def main():
    src, resources = sys.argv[1], sys.argv[2]
    missing, seen = [], set()
    for root, _, files in os.walk(src):
        for f in files:
            if not f.endswith((".cpp", ".h")):
                continue
            text = open(os.path.join(root, f), encoding="utf-8").read()
            for name in LITERAL.findall(text):
                for full in expansions(name):
                    if full in seen:
                        continue
                    seen.add(full)
                    if not os.path.isfile(os.path.join(resources, full)):
                        missing.append(f"{full} (named in {os.path.join(root, f)})")
    if not seen:
        print("no resource names found in the sources")
        return 1
    for m in missing:
        print("missing resource:", m)
    print(f"{len(seen)} resource names checked, {len(missing)} missing")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
