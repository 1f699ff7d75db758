"""Colour-vision check for the ball palette.

Simulates protan, deutan and tritan vision (Machado, Oliveira and Fernandes
2009, full severity) and reports the smallest CIELAB distance between any two
ball colours, for normal vision and each simulation.
Run: /usr/bin/python3 -m art.vision  (from tools/)
"""

import itertools

MATRICES = {
    "protan": ((0.152286, 1.052583, -0.204868),
               (0.114503, 0.786281, 0.099216),
               (-0.003882, -0.048116, 1.051998)),
    "deutan": ((0.367322, 0.860646, -0.227968),
               (0.280085, 0.672501, 0.047413),
               (-0.011820, 0.042940, 0.968881)),
    "tritan": ((1.255528, -0.076749, -0.178779),
               (-0.078411, 0.930809, 0.147602),
               (0.004733, 0.691367, 0.303900)),
}


def _lin(v):
    v /= 255.0
    return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4


def _lab(rgb_lin):
    r, g, b = (min(1.0, max(0.0, c)) for c in rgb_lin)
    x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047
    y = 0.2126 * r + 0.7152 * g + 0.0722 * b
    z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883

    def f(t):
        return t ** (1 / 3) if t > 0.008856 else 7.787 * t + 16 / 116
    fx, fy, fz = f(x), f(y), f(z)
    return (116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz))


def simulate(rgb, kind):
    lin = [_lin(c) for c in rgb]
    if kind is None:
        return lin
    m = MATRICES[kind]
    return [sum(m[i][j] * lin[j] for j in range(3)) for i in range(3)]


def min_distance(colors, kind):
    labs = [_lab(simulate(c, kind)) for c in colors]
    best = None
    for (i, a), (j, b) in itertools.combinations(enumerate(labs), 2):
        d = sum((a[k] - b[k]) ** 2 for k in range(3)) ** 0.5
        if best is None or d < best[0]:
            best = (d, i, j)
    return best


def report(colors):
    lines = []
    for kind in (None, "protan", "deutan", "tritan"):
        d, i, j = min_distance(colors, kind)
        lines.append("%-7s closest pair %d-%d, delta E %.1f"
                     % (kind or "normal", i, j, d))
    return lines


if __name__ == "__main__":
    from art.common import PALETTE
    for (name, c), i in zip(PALETTE, range(8)):
        lab = _lab(simulate(c, None))
        print(i, name, c, "L* %.0f" % lab[0])
    print("\n".join(report([c for _, c in PALETTE])))
