"""Mock-up screens built from the generated resources, for looking at them.

Usage: /usr/bin/python3 tools/preview.py RESOURCES OUTDIR
Writes play.png (the play screen at 720 x 1280), play_short.png (skin 3 at
720 x 960), menu.png, over.png, sheet.png (every ball on both cell tiles)
and a strip of frames for each particle system (pSelected.png,
effect_move.png, pExploreBall.png).  Nothing here goes into the game.
"""

import math
import os
import plistlib
import random
import sys

from PIL import Image, ImageChops, ImageOps

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from art.bmfont import Renderer  # noqa: E402

W, H = 720, 1280


def load(res, name):
    return Image.open(os.path.join(res, name)).convert("RGBA")


def put(dst, img, x, y, ax=0.5, ay=0.5, scale=1.0, opacity=255):
    """Place img with its anchor (ax, ay) at (x, y); y is measured from the
    bottom of dst, as in the game."""
    if scale != 1.0:
        img = img.resize((max(1, round(img.width * scale)),
                          max(1, round(img.height * scale))), Image.LANCZOS)
    if opacity != 255:
        a = img.getchannel("A").point(lambda v: v * opacity // 255)
        img = img.copy()
        img.putalpha(a)
    px = round(x - ax * img.width)
    py = round(dst.height - y - (1 - ay) * img.height)
    layer = Image.new("RGBA", dst.size, (0, 0, 0, 0))
    layer.paste(img, (px, py))
    dst.alpha_composite(layer)


def text(dst, font, s, x, y, ax, scale=1.0):
    img, pad, w, h = font.render(s, 1.0)
    # anchor on the text line box (advance width x line height)
    full_w, full_h = img.width, img.height
    ox = pad + ax * w
    oy = pad + 0.5 * h
    put(dst, img, x - ox * scale + full_w * scale / 2,
        y + oy * scale - full_h * scale / 2, 0.5, 0.5, scale)


def play(res, font, skin=1, size=(W, H)):
    w, h = size
    scr = load(res, "res/bg.png").resize((w, h), Image.BICUBIC)
    board = 9 * 78
    bx = (w - board) // 2
    by = (h - board) // 2
    back = Image.new("RGBA", (board + 8, board + 8), (100, 100, 100, 100))
    put(scr, back, w / 2, h / 2)
    c1, c2 = load(res, "res/bg_cell.png"), load(res, "res/bg_cell2.png")
    for j in range(9):
        for i in range(9):
            ring = min(i, j, 8 - i, 8 - j)
            x = bx + i * 78 + 39
            y = by + j * 78 + 39
            if ring % 2 == 0:
                put(scr, c1, x, y)
            else:
                put(scr, c2, x, y, opacity=200)
    layout = ["..0...3..", ".11111...", "...2..4..", "5.....6..",
              "..7..3...", ".....0..1", "2..4.....", "...6..5.7", "3........"]
    for j, row in enumerate(layout):
        for i, ch in enumerate(row):
            if ch != ".":
                b = load(res, "res/skin%d/%s-hd.png" % (skin, ch))
                put(scr, b, bx + i * 78 + 39, by + (8 - j) * 78 + 39 - 3)
    bar = load(res, "res/bg_top.png")
    put(scr, bar, w / 2, h - 75)
    # top bar content, in the bar's own coordinates
    top = h - 150
    for k, ball in enumerate("305"):
        put(scr, load(res, "res/skin3/%s-hd.png" % ball), 360 + (k - 1) * 60,
            top + 90, scale=0.8)
    text(scr, font, "01234", 20, top + 75, 0.0)
    text(scr, font, "56789", 700, top + 75, 1.0)
    text(scr, font, "00:12:59", 360, top + 45, 0.5, 0.5)
    put(scr, bar, w / 2, 75)
    menu = load(res, "res/btn_menu1.png")
    put(scr, menu, menu.width / 2 + 30, 75)
    put(scr, load(res, "res/btn_undo.png"), 360, 55)
    skinb = load(res, "res/btn_skin1.png")
    put(scr, skinb, 720 - 30 - skinb.width / 2, 75)
    return scr


def nine_slice(img, w, h):
    iw, ih = img.size
    x1, y1 = iw // 3, ih // 3
    x2, y2 = iw - x1, ih - y1
    out = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    xs = [(0, x1, 0, x1), (x1, x2, x1, w - (iw - x2)), (x2, iw, w - (iw - x2), w)]
    ys = [(0, y1, 0, y1), (y1, y2, y1, h - (ih - y2)), (y2, ih, h - (ih - y2), h)]
    for sx0, sx1, dx0, dx1 in xs:
        for sy0, sy1, dy0, dy1 in ys:
            part = img.crop((sx0, sy0, sx1, sy1)).resize(
                (dx1 - dx0, dy1 - dy0), Image.BICUBIC)
            out.paste(part, (dx0, dy0))
    return out


def dimmed_play(res, font):
    """The play screen darkened, as it shows under a panel."""
    scr = play(res, font)
    scr.alpha_composite(Image.new("RGBA", (W, H), (0, 0, 0, 140)))
    return scr


def share_and_rate(scr, res, y):
    """The share and rate buttons side by side, 220 apart, centred at y."""
    put(scr, load(res, "res/btn_share.png"), 360 - 110, y)
    put(scr, load(res, "res/btn_rate.png"), 360 + 110, y)


def menu(res, font):
    scr = dimmed_play(res, font)
    put(scr, nine_slice(load(res, "res/bg_menu1.png"), 680, 800), 360, 560)
    put(scr, load(res, "res/demo.png"), 360, 960)
    put(scr, load(res, "res/btn_newgame.png"), 360, 760)
    put(scr, load(res, "res/btn_resume.png"), 360, 650)
    share_and_rate(scr, res, 540)
    put(scr, load(res, "res/btn_sound_off.png"), 360, 430)
    put(scr, load(res, "res/btn_sound_on.png"), 360, 430)
    put(scr, load(res, "res/btn_sound_off.png"), 360, 320)
    put(scr, load(res, "res/btn_exit.png"), 360, 210)
    return scr


def over(res, font):
    scr = dimmed_play(res, font)
    p = ImageOps.flip(nine_slice(load(res, "res/bg_menu1.png"), 680, 800))
    put(scr, p, 360, 640)
    put(scr, load(res, "res/txt_gameover.png"), 360, 920)
    put(scr, load(res, "res/txt_yourscore.png"), 80, 760, ax=0.0)
    put(scr, load(res, "res/txt_highscore.png"), 80, 660, ax=0.0)
    text(scr, font, "01250", 420, 760, 0.0, 0.9)
    text(scr, font, "09870", 420, 660, 0.0, 0.9)
    put(scr, load(res, "res/btn_newgame.png"), 360, 500)
    share_and_rate(scr, res, 380)
    put(scr, load(res, "res/btn_back.png"), 360, 270)
    put(scr, load(res, "effect/bgr-ball-light4-hd.png"), 150, 150)
    put(scr, load(res, "effect/star-big-hd.png"), 150, 150)
    return scr


def sheet(res):
    c1, c2 = load(res, "res/bg_cell.png"), load(res, "res/bg_cell2.png")
    out = Image.new("RGBA", (8 * 80 + 20, 6 * 80 + 140), (50, 58, 84, 255))
    back = Image.new("RGBA", out.size, (100, 100, 100, 100))
    out.alpha_composite(back)
    for skin in (1, 2, 3):
        for i in range(8):
            for v, c in enumerate((c1, c2)):
                x, y = 10 + i * 80, 10 + ((skin - 1) * 2 + v) * 80
                out.alpha_composite(c, (x, y))
                b = load(res, "res/skin%d/%d-hd.png" % (skin, i))
                out.alpha_composite(b, (x + 39 - b.width // 2,
                                        y + 42 - b.height // 2))
            sm = load(res, "res/skin%d/%d.png" % (skin, i))
            out.alpha_composite(sm, (10 + i * 80 + 24,
                                     490 + (skin - 1) * 40))
    return out


def particles(res, name, scale, times, seed=5):
    """Frames of a particle system, simulated the plain way: emit at the
    rate for the duration, move with speed and gravity, fade and resize
    from start to end over each particle's life."""
    with open(os.path.join(res, "effect", name), "rb") as f:
        p = plistlib.load(f)
    tex = load(res, "effect/" + p["texture"])
    rnd = random.Random(seed)
    dt = 1 / 60.0
    live, frames, t, acc = [], [], 0.0, 0.0

    def var(v, dv):
        return v + dv * (rnd.random() * 2 - 1)
    cell = 200
    for target in times:
        while t < target:
            if p["duration"] < 0 or t < p["duration"]:
                acc += p["emissionRate"] * dt
                while acc >= 1 and len(live) < p["maxParticles"]:
                    acc -= 1
                    a = math.radians(var(p["angle"], p["angleVar"]))
                    sp = var(p["speed"], p["speedVar"])
                    life = max(0.01, var(p["lifetime"], p["lifetimeVar"]))
                    live.append(dict(
                        x=var(0, p["positionVarX"]),
                        y=var(0, p["positionVarY"]),
                        vx=sp * math.cos(a), vy=sp * math.sin(a),
                        age=0.0, life=life,
                        s0=max(0, var(p["startSize"], p["startSizeVar"])),
                        s1=max(0, var(p["endSize"], p["endSizeVar"])),
                        c0=[var(c, d) for c, d in zip(p["startColor"],
                                                      p["startColorVar"])],
                        c1=[var(c, d) for c, d in zip(p["endColor"],
                                                      p["endColorVar"])]))
            for q in live:
                q["vx"] += p["gravityX"] * dt
                q["vy"] += p["gravityY"] * dt
                q["x"] += q["vx"] * dt
                q["y"] += q["vy"] * dt
                q["age"] += dt
            live = [q for q in live if q["age"] < q["life"]]
            t += dt
        frame = Image.new("RGBA", (cell, cell), (40, 48, 76, 255))
        ball = load(res, "res/skin1/1-hd.png")
        frame.alpha_composite(ball, (cell // 2 - ball.width // 2,
                                     cell // 2 - ball.height // 2))
        for q in live:
            u = q["age"] / q["life"]
            size = max(1, int((q["s0"] + (q["s1"] - q["s0"]) * u) * scale))
            col = [max(0.0, min(1.0, a + (b - a) * u))
                   for a, b in zip(q["c0"], q["c1"])]
            img = tex.resize((size, size), Image.LANCZOS)
            r, g, b, a = img.split()
            r = r.point(lambda v: int(v * col[0]))
            g = g.point(lambda v: int(v * col[1]))
            b = b.point(lambda v: int(v * col[2]))
            a = a.point(lambda v: int(v * col[3]))
            img = Image.merge("RGBA", (r, g, b, a))
            x = int(cell / 2 + q["x"] * scale - size / 2)
            y = int(cell / 2 - q["y"] * scale - size / 2)
            layer = Image.new("RGBA", frame.size, (0, 0, 0, 0))
            layer.paste(img, (x, y))
            if p["additive"]:
                premul = Image.composite(layer, Image.new(
                    "RGBA", frame.size, (0, 0, 0, 0)), layer.getchannel("A"))
                rgb = ImageChops.multiply(premul.convert("RGB"), Image.merge(
                    "RGB", [layer.getchannel("A")] * 3))
                frame = Image.merge("RGBA", (*ImageChops.add(
                    frame.convert("RGB"), rgb).split(),
                    frame.getchannel("A")))
            else:
                frame.alpha_composite(layer)
        frames.append(frame)
    strip = Image.new("RGBA", (cell * len(frames), cell))
    for i, fr in enumerate(frames):
        strip.paste(fr, (i * cell, 0))
    return strip


def main():
    res, outdir = sys.argv[1], sys.argv[2]
    os.makedirs(outdir, exist_ok=True)
    font = Renderer(os.path.join(res, "fonts/font_digital.fnt"))
    play(res, font).save(os.path.join(outdir, "play.png"))
    play(res, font, 3, (720, 960)).save(os.path.join(outdir, "play_short.png"))
    menu(res, font).save(os.path.join(outdir, "menu.png"))
    over(res, font).save(os.path.join(outdir, "over.png"))
    sheet(res).save(os.path.join(outdir, "sheet.png"))
    for name, scale, times in (
            ("pSelected.plist", 2.0, (0.5, 1.0, 2.0, 3.0)),
            ("effect_move.plist", 0.5, (0.05, 0.12, 0.25, 0.4)),
            ("pExploreBall.plist", 0.8, (0.05, 0.15, 0.35, 0.6))):
        particles(res, name, scale, times).save(
            os.path.join(outdir, name.replace(".plist", ".png")))


if __name__ == "__main__":
    main()
