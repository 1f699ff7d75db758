#!/usr/bin/env python3
"""The shape of src/: no folder includes from a folder that includes it back (directly or round a
longer circle), and the rules, the play session and the solver stay clear of the engine, however
deep the include that would reach it.

    check_folders.py SRC_DIR      checks the tree, prints what is wrong, exits 1 if anything is
    check_folders.py --self-test  checks the checker on small made-up trees
"""
import os
import re
import sys
import tempfile
import unittest

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# Files that must not reach the engine, by their path under src/: the rules, the play session and
# the solver.
ENGINE_FREE = (re.compile(r"^game/model/"), re.compile(r"^game/PlaySession\.(h|cpp)$"),
               re.compile(r"^solver/"))


def read_includes(src):
    """Every source file under src (path relative to it) with the files of src it includes."""
    includes = {}
    for root, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.relpath(os.path.join(root, name), src).replace(os.sep, "/")
            with open(os.path.join(root, name), encoding="utf-8", errors="replace") as f:
                text = f.read()
            includes[path] = [i for i in INCLUDE.findall(text)
                              if os.path.isfile(os.path.join(src, i))]
    return includes


def folder_of(path):
    return path.split("/", 1)[0] if "/" in path else "."


def folder_cycles(includes):
    """The circles between top-level folders, each as a list of folders, with an include that
    makes each of its steps."""
    edges = {}
    for path, targets in includes.items():
        for target in targets:
            a, b = folder_of(path), folder_of(target)
            if a != b:
                edges.setdefault(a, {}).setdefault(b, (path, target))
    # Strongly connected components (Tarjan), each of more than one folder is a circle.
    index, low, stack, on_stack, out = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in edges.get(v, {}):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                out.append(sorted(component))

    for v in sorted(set(edges) | {w for e in edges.values() for w in e}):
        if v not in index:
            visit(v)
    return out, edges


def engine_reached(includes):
    """For each engine-free file that reaches the engine: the chain of includes that does."""
    found = []
    for start in sorted(includes):
        if not any(p.search(start) for p in ENGINE_FREE):
            continue
        seen, queue = {start: None}, [start]
        while queue:
            here = queue.pop(0)
            if here.startswith("engine/"):
                chain = [here]
                while seen[chain[-1]] is not None:
                    chain.append(seen[chain[-1]])
                found.append(list(reversed(chain)))
                break
            for target in includes.get(here, []):
                if target not in seen:
                    seen[target] = here
                    queue.append(target)
    return found


def problems(src):
    includes = read_includes(src)
    out = []
    cycles, edges = folder_cycles(includes)
    for cycle in cycles:
        members = set(cycle)
        steps = [f"{a} -> {b} ({edges[a][b][0]} includes {edges[a][b][1]})"
                 for a in cycle for b in sorted(edges.get(a, {})) if b in members]
        out.append("folders include each other: " + ", ".join(cycle) + "\n    " +
                   "\n    ".join(steps))
    for chain in engine_reached(includes):
        out.append("reaches the engine: " + " -> ".join(chain))
    return out


class SelfTest(unittest.TestCase):
    def tree(self, files):
        root = tempfile.mkdtemp(prefix="kovrat-structure-")
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        return root

    def test_a_clean_tree_passes(self):
        src = self.tree({"engine/A.h": "", "game/B.h": '#include "engine/A.h"\n',
                         "game/model/M.h": "", "game/PlaySession.h": '#include "game/model/M.h"\n',
                         "screens/S.cpp": '#include "game/B.h"\n#include "missing/X.h"\n'})
        self.assertEqual(problems(src), [])

    def test_a_circle_of_folders_is_named_with_its_includes(self):
        src = self.tree({"a/A.h": '#include "b/B.h"\n', "b/B.h": '#include "c/C.h"\n',
                         "c/C.h": '#include "a/A.h"\n', "d/D.h": '#include "a/A.h"\n'})
        found = problems(src)
        self.assertEqual(len(found), 1)
        self.assertIn("a, b, c", found[0])
        self.assertIn("c/C.h includes a/A.h", found[0])

    def test_the_engine_reached_through_other_headers(self):
        src = self.tree({"engine/base/E.h": "", "services/R.h": '#include "engine/base/E.h"\n',
                         "game/T.h": '#include "services/R.h"\n',
                         "game/PlaySession.cpp": '#include "game/T.h"\n',
                         "game/model/Rules.h": "", "game/GameStore.h": '#include "engine/base/E.h"\n'})
        found = problems(src)
        self.assertEqual(found, ["reaches the engine: game/PlaySession.cpp -> game/T.h -> "
                                 "services/R.h -> engine/base/E.h"])


def main():
    if sys.argv[1:] == ["--self-test"]:
        unittest.main(argv=[sys.argv[0]])
        return
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    found = problems(sys.argv[1])
    for p in found:
        print(p)
    sys.exit(1 if found else 0)


if __name__ == "__main__":
    main()
