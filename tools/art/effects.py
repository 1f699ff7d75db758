"""Effect pictures and particle systems."""

import math

from PIL import Image, ImageChops, ImageDraw, ImageFilter

from .common import SS, down, ensure_dir, mix, new, noise_image, save_png


def effect_glow(size):
    """Soft round glow, white-gold at the centre."""
    s = 2
    n = size * s
    img = new(n, n)
    px = img.load()
    c = n / 2.0
    for y in range(n):
        for x in range(n):
            d = math.hypot(x + 0.5 - c, y + 0.5 - c) / c
            if d >= 1.0:
                continue
            a = math.exp(-d * d * 2.6) * (1.0 - d) ** 0.9
            col = mix((255, 250, 225), (255, 200, 110), min(1.0, d * 1.4))
            px[x, y] = col + (int(255 * a),)
    return down(img, size, size)


def star_big(size=90):
    """A four-point sparkle with faint diagonal rays and a bright core."""
    s = SS
    n = size * s
    c = n / 2.0
    img = new(n, n)
    layers = [
        # (length, half width, angle, alpha)
        (0.49, 0.055, 0, 255), (0.49, 0.055, 90, 255),
        (0.30, 0.035, 45, 150), (0.30, 0.035, 135, 150),
    ]
    for length, width, ang, alpha in layers:
        m = Image.new("L", (n, n), 0)
        d = ImageDraw.Draw(m)
        L, Wd = length * n, width * n
        d.polygon([(c - L, c), (c, c - Wd), (c + L, c), (c, c + Wd)],
                  fill=alpha)
        m = m.rotate(ang, center=(c, c), resample=Image.BICUBIC)
        ray = Image.new("RGBA", (n, n), (255, 246, 214, 255))
        ray.putalpha(m)
        img.alpha_composite(ray)
    core = Image.new("L", (n, n), 0)
    r = 0.09 * n
    ImageDraw.Draw(core).ellipse((c - r, c - r, c + r, c + r), fill=255)
    core = core.filter(ImageFilter.GaussianBlur(0.05 * n))
    halo = Image.new("RGBA", (n, n), (255, 255, 255, 255))
    halo.putalpha(core)
    img.alpha_composite(halo)
    soft = img.getchannel("A").filter(ImageFilter.GaussianBlur(0.03 * n))
    glow = Image.new("RGBA", (n, n), (255, 210, 120, 255))
    glow.putalpha(soft.point(lambda v: v * 140 // 255))
    out = new(n, n)
    out.alpha_composite(glow)
    out.alpha_composite(img)
    return down(out, size, size)


def particle_dot(size=32):
    n = size * 2
    img = new(n, n, (255, 255, 255, 0))
    px = img.load()
    c = n / 2.0
    for y in range(n):
        for x in range(n):
            d = math.hypot(x + 0.5 - c, y + 0.5 - c) / c
            if d < 1.0:
                a = math.exp(-d * d * 3.0) * (1.0 - d * d)
                px[x, y] = (255, 255, 255, int(255 * a))
    return down(img, size, size)


def particle_spark(size=32):
    n = size * SS
    c = n / 2.0
    img = new(n, n, (255, 255, 255, 0))
    m = Image.new("L", (n, n), 0)
    d = ImageDraw.Draw(m)
    L, w = 0.48 * n, 0.08 * n
    d.polygon([(c - L, c), (c, c - w), (c + L, c), (c, c + w)], fill=255)
    d.polygon([(c, c - L), (c + w, c), (c, c + L), (c - w, c)], fill=255)
    r = 0.12 * n
    d.ellipse((c - r, c - r, c + r, c + r), fill=255)
    glow = m.filter(ImageFilter.GaussianBlur(0.06 * n)).point(
        lambda v: v * 160 // 255)
    a = ImageChops.lighter(m, glow)
    img.putalpha(a)
    return down(img, size, size)


def particle_smoke(size=64):
    n = size * 2
    c = n / 2.0
    tex = noise_image(n, n, seed=31, amount=1.6, smooth=8).filter(
        ImageFilter.GaussianBlur(3))
    tp = tex.load()
    img = new(n, n, (255, 255, 255, 0))
    px = img.load()
    for y in range(n):
        for x in range(n):
            d = math.hypot(x + 0.5 - c, y + 0.5 - c) / c
            if d < 1.0:
                fall = math.exp(-d * d * 2.6) * (1.0 - d)
                k = 0.65 + 0.35 * (tp[x, y] - 128) / 64.0
                a = max(0.0, min(1.0, fall * k))
                px[x, y] = (255, 255, 255, int(200 * a))
    return down(img, size, size)


# ---------------------------------------------------------- particle plists

def _value(v):
    if isinstance(v, bool):
        return "<true/>" if v else "<false/>"
    if isinstance(v, int):
        return "<integer>%d</integer>" % v
    if isinstance(v, float):
        return "<real>%s</real>" % repr(v)
    if isinstance(v, str):
        return "<string>%s</string>" % v
    if isinstance(v, (tuple, list)):
        return ("<array>" + "".join("<real>%s</real>" % repr(float(x))
                                    for x in v) + "</array>")
    raise TypeError(v)


def plist_text(d):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<plist version="1.0">', "<dict>"]
    for k in sorted(d):
        lines.append("  <key>%s</key>" % k)
        lines.append("  " + _value(d[k]))
    lines += ["</dict>", "</plist>", ""]
    return "\n".join(lines)


PARTICLE_KEYS = (
    "texture", "maxParticles", "duration", "emissionRate", "lifetime",
    "lifetimeVar", "angle", "angleVar", "speed", "speedVar", "gravityX",
    "gravityY", "positionVarX", "positionVarY", "startSize", "startSizeVar",
    "endSize", "endSizeVar", "startColor", "startColorVar", "endColor",
    "endColorVar", "spin", "spinVar", "additive")


def _system(**kw):
    d = {
        "duration": -1.0, "lifetimeVar": 0.0, "angle": 90.0,
        "angleVar": 180.0, "speedVar": 0.0, "gravityX": 0.0,
        "gravityY": 0.0, "positionVarX": 0.0, "positionVarY": 0.0,
        "startSizeVar": 0.0, "endSizeVar": 0.0,
        "startColorVar": (0.0, 0.0, 0.0, 0.0),
        "endColorVar": (0.0, 0.0, 0.0, 0.0), "spin": 0.0, "spinVar": 0.0,
        "additive": False,
    }
    d.update(kw)
    missing = [k for k in PARTICLE_KEYS if k not in d]
    if missing or set(d) - set(PARTICLE_KEYS):
        raise ValueError("particle keys wrong: %s" % missing)
    return d


# A gentle twinkle around a selected ball (added at scale 2, so 17 units of
# spread each way reach the ball's edge on screen).
SELECTED = _system(
    texture="particle_spark.png", maxParticles=24, duration=-1.0,
    emissionRate=14.0, lifetime=0.9, lifetimeVar=0.35,
    angle=90.0, angleVar=180.0, speed=6.0, speedVar=4.0,
    gravityY=4.0, positionVarX=17.0, positionVarY=17.0,
    startSize=9.0, startSizeVar=3.0, endSize=2.0, endSizeVar=1.0,
    startColor=(1.0, 0.97, 0.85, 0.95), startColorVar=(0.0, 0.05, 0.1, 0.05),
    endColor=(1.0, 0.85, 0.55, 0.0), spin=90.0, spinVar=120.0,
    additive=True)

# A short soft puff left behind by a moving ball (added at scale 0.5).
MOVE = _system(
    texture="particle_smoke.png", maxParticles=16, duration=0.12,
    emissionRate=110.0, lifetime=0.28, lifetimeVar=0.08,
    angle=90.0, angleVar=180.0, speed=50.0, speedVar=25.0,
    positionVarX=8.0, positionVarY=8.0,
    startSize=48.0, startSizeVar=10.0, endSize=96.0, endSizeVar=16.0,
    startColor=(0.85, 0.92, 1.0, 0.55), startColorVar=(0.05, 0.05, 0.0, 0.1),
    endColor=(0.7, 0.8, 1.0, 0.0), spin=0.0, spinVar=90.0,
    additive=False)

# The burst when a line is removed (added at scale 0.8).
EXPLODE = _system(
    texture="particle_dot.png", maxParticles=60, duration=0.1,
    emissionRate=520.0, lifetime=0.55, lifetimeVar=0.2,
    angle=90.0, angleVar=180.0, speed=260.0, speedVar=110.0,
    gravityY=-280.0, positionVarX=14.0, positionVarY=14.0,
    startSize=30.0, startSizeVar=10.0, endSize=8.0, endSizeVar=3.0,
    startColor=(1.0, 0.96, 0.8, 1.0), startColorVar=(0.0, 0.04, 0.2, 0.0),
    endColor=(1.0, 0.7, 0.35, 0.0), spin=0.0, spinVar=360.0,
    additive=True)


def write_plist(path, d):
    ensure_dir(path)
    with open(path, "w", newline="\n") as f:
        f.write(plist_text(d))


def build(out):
    e = out + "/effect/"
    save_png(effect_glow(90), e + "bgr-ball-light4-hd.png")
    save_png(star_big(90), e + "star-big-hd.png")
    save_png(particle_spark(), e + "particle_spark.png")
    save_png(particle_dot(), e + "particle_dot.png")
    save_png(particle_smoke(), e + "particle_smoke.png")
    write_plist(e + "pSelected.plist", SELECTED)
    write_plist(e + "effect_move.plist", MOVE)
    write_plist(e + "pExploreBall.plist", EXPLODE)
