"""Tests for the generated resources and for the resource checker.

Run from the repository root:
    /usr/bin/python3 -m unittest discover -s tools/tests -v
Set KOVRAT_SKIP_REGEN=1 to skip the (slower) regeneration test.
"""

import contextlib
import fnmatch
import io
import math
import os
import plistlib
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import wave
import zlib

from PIL import Image, ImageFont

TOOLS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ROOT = os.path.dirname(TOOLS)
RES = os.path.join(ROOT, "resources")
PY = sys.executable

sys.path.insert(0, TOOLS)

import check_resources  # noqa: E402
import make_resources  # noqa: E402
from art import bmfont, common  # noqa: E402


def names():
    return check_resources.read_names(check_resources.DEFAULT_NAMES)


def size_of(rel):
    with Image.open(os.path.join(RES, rel)) as img:
        return img.size


class CommittedResources(unittest.TestCase):
    def test_checker_passes(self):
        self.assertEqual(check_resources.check(RES, names()), [])

    def test_names_cover_every_generated_file(self):
        listed = set(names())
        present = set()
        for folder, _, files in os.walk(RES):
            for f in files:
                present.add(os.path.relpath(os.path.join(folder, f), RES)
                            .replace(os.sep, "/"))
        self.assertEqual(present - listed, set(), "files not in the list")
        self.assertEqual(listed - present, set(), "listed but not made")

    def test_pictures_are_rgba_or_opaque_rgb(self):
        # Opaque pictures are stored as RGB, which decodes faster; every other one as RGBA.
        for rel in names():
            if rel.endswith(".png"):
                with Image.open(os.path.join(RES, rel)) as img:
                    self.assertIn(img.mode, ("RGBA", "RGB"), rel)
                    if img.mode == "RGBA":
                        self.assertLess(img.getchannel("A").getextrema()[0], 255,
                                        rel + " is opaque: it would be stored as RGB")

    def test_sizes(self):
        expect = {
            "res/bg.png": (720, 1280), "res/bg_top.png": (720, 150),
            "res/bg_cell.png": (78, 78), "res/bg_cell2.png": (78, 78),
            "res/bg_menu1.png": (150, 150), "res/icon.png": (96, 96),
            "icons/hicolor/48x48/apps/kovrat.png": (48, 48),
            "icons/hicolor/256x256/apps/kovrat.png": (256, 256),
            "res/btn_sound_on.png": (200, 100),
            "res/btn_sound_off.png": (200, 100),
        }
        for rel, size in expect.items():
            self.assertEqual(size_of(rel), size, rel)
        for skin in (1, 2, 3):
            for i in range(8):
                w, h = size_of("res/skin%d/%d-hd.png" % (skin, i))
                self.assertTrue(68 <= w <= 78 and w == h, (skin, i, w, h))
                w, h = size_of("res/skin%d/%d.png" % (skin, i))
                self.assertTrue(26 <= w <= 34 and w == h, (skin, i, w, h))
        for b in ("menu1", "undo", "skin1"):
            w, h = size_of("res/btn_%s.png" % b)
            self.assertTrue(w <= 110 and h <= 100, b)
        # share and rate side by side fit in the resume button's width
        rw, _ = size_of("res/btn_resume.png")
        sw, _ = size_of("res/btn_share.png")
        tw, _ = size_of("res/btn_rate.png")
        self.assertLessEqual(sw + tw, rw)
        self.assertLessEqual(max(sw, tw), 220)  # centred 220 apart
        for cap in ("txt_yourscore", "txt_highscore"):
            self.assertLessEqual(size_of("res/%s.png" % cap)[0], 320, cap)

    def test_balls_are_centred_and_round(self):
        for skin in (1, 2, 3):
            for i in range(8):
                with Image.open(os.path.join(
                        RES, "res/skin%d/%d-hd.png" % (skin, i))) as img:
                    a = img.getchannel("A").point(
                        lambda v: 255 if v > 200 else 0)
                    x0, y0, x1, y1 = a.getbbox()
                    w, h = img.size
                    self.assertAlmostEqual((x0 + x1) / 2, w / 2, delta=1.5)
                    self.assertAlmostEqual((y0 + y1) / 2, h / 2, delta=2.5)
                    self.assertAlmostEqual(x1 - x0, 68, delta=2)

    def test_ball_colours_differ(self):
        # the middle of each ball of a skin must differ clearly between
        # colours (skin 3 is sampled off the symbol)
        for skin in (1, 2, 3):
            cols = []
            for i in range(8):
                with Image.open(os.path.join(
                        RES, "res/skin%d/%d-hd.png" % (skin, i))) as img:
                    img = img.convert("RGBA")
                    w, h = img.size
                    cols.append(img.getpixel((w // 2 + 18, h // 2 + 12)))
            for i in range(8):
                for j in range(i + 1, 8):
                    d = math.dist(cols[i][:3], cols[j][:3])
                    self.assertGreater(d, 40, (skin, i, j))

    def test_panel_is_symmetric_top_to_bottom(self):
        with Image.open(os.path.join(RES, "res/bg_menu1.png")) as img:
            img = img.convert("RGBA")
            flipped = img.transpose(Image.FLIP_TOP_BOTTOM)
            diff = max(abs(a - b) for p, q in zip(img.getdata(),
                                                  flipped.getdata())
                       for a, b in zip(p, q))
            self.assertLessEqual(diff, 8)

    def test_font_metrics(self):
        fnt = bmfont.parse(os.path.join(RES, "fonts/font_digital.fnt"))
        common, chars = fnt["common"], fnt["chars"]
        self.assertTrue(50 <= common["lineHeight"] <= 62)
        adv = {chars[ord(d)]["xadvance"] for d in "0123456789"}
        self.assertEqual(len(adv), 1)
        self.assertIn(ord(" "), chars)
        for ch in "ABCDEFGHIJKLMNOPQRSTUVWXYZ":
            self.assertIn(ord(ch), chars, ch)
        # five score digits fit the score area of the bar
        self.assertLessEqual(5 * adv.pop(), 200)

    def test_sounds(self):
        for name, lo, hi in (("click", 0.04, 0.09), ("jump", 0.12, 0.2),
                             ("move", 0.15, 0.25), ("cantmove", 0.2, 0.3),
                             ("destroy", 0.4, 0.6)):
            with wave.open(os.path.join(RES, "sound/%s.wav" % name)) as w:
                n = w.getnframes()
                data = struct.unpack("<%dh" % n, w.readframes(n))
                self.assertTrue(lo <= n / w.getframerate() <= hi, name)
            peak = max(abs(v) for v in data)
            db = 20 * math.log10(peak / 32768.0)
            self.assertTrue(-1.5 <= db <= -0.5, (name, db))
            # faded at both ends: no click on start or stop
            self.assertLess(abs(data[0]), 200, name)
            self.assertLess(abs(data[-1]), 200, name)
            # no sample-to-sample jump anywhere near full scale
            self.assertLess(max(abs(b - a) for a, b in zip(data, data[1:])),
                            30000, name)

    def test_particle_timings(self):
        def load(name):
            with open(os.path.join(RES, "effect", name), "rb") as f:
                return plistlib.load(f)
        sel = load("pSelected.plist")
        self.assertEqual(sel["duration"], -1)
        move = load("effect_move.plist")
        self.assertGreater(move["duration"], 0)
        self.assertLessEqual(move["duration"] + move["lifetime"]
                             + move["lifetimeVar"], 0.5)
        boom = load("pExploreBall.plist")
        self.assertAlmostEqual(boom["duration"], 0.1, delta=0.05)
        self.assertLessEqual(boom["lifetime"] + boom["lifetimeVar"], 0.8)
        for p in (sel, move, boom):
            self.assertGreaterEqual(
                p["maxParticles"],
                min(p["emissionRate"] * (p["lifetime"] + p["lifetimeVar"]),
                    p["emissionRate"] * p["duration"]
                    if p["duration"] > 0 else 1e9) * 0.9)

    def test_desktop_entry(self):
        with open(os.path.join(RES, "kovrat.desktop")) as f:
            lines = f.read().splitlines()
        self.assertEqual(lines[0], "[Desktop Entry]")
        entry = dict(line.split("=", 1) for line in lines[1:] if "=" in line)
        self.assertEqual(entry["Type"], "Application")
        self.assertEqual(entry["Exec"], "kovrat")
        self.assertEqual(entry["Icon"], "kovrat")
        self.assertEqual(entry["Categories"], "Game;LogicGame;")


def copyright_stanzas(path):
    """The Files stanzas of a machine-readable debian/copyright, in order:
    (patterns, licence) pairs."""
    stanzas = []
    with open(path, encoding="utf-8") as f:
        for block in f.read().split("\n\n"):
            fields, key = {}, None
            for line in block.splitlines():
                if line[:1] in (" ", "\t") and key:
                    fields[key] += " " + line.strip()
                elif ":" in line:
                    key, value = line.split(":", 1)
                    fields[key] = value.strip()
            if "Files" in fields:
                stanzas.append((fields["Files"].split(),
                                fields.get("License", "").split("\n")[0]))
    return stanzas


def copyright_licence(stanzas, rel):
    """The licence that debian/copyright gives a file: the last stanza whose
    patterns match it ('*' and '?' match '/' too)."""
    licence = None
    for patterns, lic in stanzas:
        if any(fnmatch.fnmatchcase(rel, p) for p in patterns):
            licence = lic
    return licence


@unittest.skipIf(os.environ.get("KOVRAT_SKIP_REGEN"), "asked to skip")
class Regeneration(unittest.TestCase):
    """One run of the generator into a scratch folder, in this process, noting
    which pictures it wrote got letters from a font file (a glyph was drawn
    since the picture before)."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.lettered = {}  # file under the output -> font files drawn from
        drawn = set()
        getmask2, save = ImageFont.FreeTypeFont.getmask2, Image.Image.save

        def traced_getmask2(font, *args, **kwargs):
            drawn.add(os.path.basename(font.path))
            return getmask2(font, *args, **kwargs)

        def note(fp):
            if drawn and isinstance(fp, str):
                rel = os.path.relpath(fp, cls.tmp.name).replace(os.sep, "/")
                cls.lettered[rel] = sorted(drawn)
            drawn.clear()

        def traced_save(img, fp, *args, **kwargs):
            note(fp)
            return save(img, fp, *args, **kwargs)

        # Opaque pictures are written by the generator's own PNG writer, not by PIL.
        write_opaque = common.write_opaque_png

        def traced_write_opaque(img, path):
            note(path)
            write_opaque(img, path)

        ImageFont.FreeTypeFont.getmask2 = traced_getmask2
        Image.Image.save = traced_save
        common.write_opaque_png = traced_write_opaque
        try:
            with contextlib.redirect_stdout(io.StringIO()):
                make_resources.main(["make_resources.py", cls.tmp.name])
        finally:
            ImageFont.FreeTypeFont.getmask2, Image.Image.save = getmask2, save
            common.write_opaque_png = write_opaque

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_generator_reproduces_committed_files(self):
        for rel in names():
            with open(os.path.join(self.tmp.name, rel), "rb") as a, \
                    open(os.path.join(RES, rel), "rb") as b:
                self.assertTrue(a.read() == b.read(),
                                "%s differs from a fresh run" % rel)

    def test_opaque_pictures_are_written_unfiltered_and_read_back_the_same(self):
        path = os.path.join(self.tmp.name, "opaque-check.png")
        img = Image.new("RGBA", (7, 5))
        img.putdata([(x * 37 % 256, y * 53 % 256, (x * y) % 256, 255)
                     for y in range(5) for x in range(7)])
        common.write_png(img, path)
        with Image.open(path) as back:
            self.assertEqual(back.mode, "RGB")
            self.assertEqual(back.convert("RGBA").tobytes(), img.tobytes())
        with open(path, "rb") as f:
            data = f.read()
        at = data.index(b"IDAT")
        size = struct.unpack(">I", data[at - 4:at])[0]
        rows = zlib.decompress(data[at + 4:at + 4 + size])
        self.assertEqual([rows[y * (7 * 3 + 1)] for y in range(5)], [0] * 5)
        # Not opaque: RGBA, as PIL writes it.
        img.putpixel((3, 2), (1, 2, 3, 128))
        common.write_png(img, path)
        with Image.open(path) as back:
            self.assertEqual(back.mode, "RGBA")
            self.assertEqual(back.tobytes(), img.tobytes())

    def test_copyright_gives_the_font_licence_to_every_picture_with_letters(self):
        stanzas = copyright_stanzas(os.path.join(ROOT, "debian", "copyright"))
        self.assertIn("resources/res/btn_newgame.png", ["resources/" + r for r in self.lettered])
        for rel, fonts in sorted(self.lettered.items()):
            self.assertTrue(all(f.startswith("DejaVu") for f in fonts),
                            "%s draws on %s, which debian/copyright does not name"
                            % (rel, ", ".join(fonts)))
            licence = copyright_licence(stanzas, "resources/" + rel)
            self.assertIn("bitstream-vera", licence or "",
                          "debian/copyright gives resources/%s (letters of %s) the licence %r"
                          % (rel, ", ".join(fonts), licence))


class CheckerFindsFaults(unittest.TestCase):
    """Break a copy of the resources in one way at a time; the checker must
    say so and exit non-zero."""

    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.res = os.path.join(self.tmp, "resources")
        shutil.copytree(RES, self.res)

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def run_checker(self):
        p = subprocess.run([PY, os.path.join(TOOLS, "check_resources.py"),
                            self.res], capture_output=True, text=True)
        return p.returncode, p.stderr

    def path(self, rel):
        return os.path.join(self.res, rel)

    def test_clean_copy_passes(self):
        rc, err = self.run_checker()
        self.assertEqual(rc, 0, err)

    def test_missing_file(self):
        os.remove(self.path("res/skin2/5-hd.png"))
        rc, err = self.run_checker()
        self.assertEqual(rc, 1)
        self.assertIn("skin2/5-hd.png: missing", err)

    def test_dense_copy_not_twice_the_size(self):
        dense = self.path("res/btn_exit@2x.png")
        with Image.open(dense) as img:
            img.resize((img.width - 2, img.height)).save(dense)
        rc, err = self.run_checker()
        self.assertEqual(rc, 1)
        self.assertIn("btn_exit@2x.png: 718 x 200, not twice the 360 x 100", err)

    def test_broken_picture(self):
        with open(self.path("res/bg_top.png"), "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n not really")
        rc, err = self.run_checker()
        self.assertEqual(rc, 1)
        self.assertIn("bg_top.png", err)

    def test_font_without_colon(self):
        fnt = self.path("fonts/font_digital.fnt")
        with open(fnt) as f:
            lines = [ln for ln in f if not ln.startswith("char id=58 ")]
        with open(fnt, "w") as f:
            f.writelines(lines)
        rc, err = self.run_checker()
        self.assertEqual(rc, 1)
        self.assertIn("glyph ':' is missing", err)

    def test_font_page_missing(self):
        os.remove(self.path("fonts/font_digital.png"))
        rc, err = self.run_checker()
        self.assertEqual(rc, 1)
        self.assertIn("font_digital.png", err)

    def test_font_garbage(self):
        with open(self.path("fonts/font_digital.fnt"), "a") as f:
            f.write("char id=1 x=oops\n")
        rc, err = self.run_checker()
        self.assertEqual(rc, 1)
        self.assertIn("does not parse", err)

    def test_plist_names_missing_texture(self):
        p = self.path("effect/pSelected.plist")
        with open(p, "rb") as f:
            d = plistlib.load(f)
        d["texture"] = "nowhere.png"
        with open(p, "wb") as f:
            plistlib.dump(d, f)
        rc, err = self.run_checker()
        self.assertEqual(rc, 1)
        self.assertIn("texture nowhere.png is missing", err)

    def test_plist_not_xml(self):
        with open(self.path("effect/pExploreBall.plist"), "w") as f:
            f.write("<plist><dict><key>texture</key>")
        rc, err = self.run_checker()
        self.assertEqual(rc, 1)
        self.assertIn("pExploreBall.plist: plist does not parse", err)

    def test_plist_missing_key(self):
        p = self.path("effect/effect_move.plist")
        with open(p, "rb") as f:
            d = plistlib.load(f)
        del d["lifetime"]
        with open(p, "wb") as f:
            plistlib.dump(d, f)
        rc, err = self.run_checker()
        self.assertEqual(rc, 1)
        self.assertIn("key lifetime is missing", err)

    def test_sound_on_must_cover_off(self):
        p = self.path("res/btn_sound_on.png")
        img = Image.open(p).convert("RGBA")
        img.putpixel((100, 50), (0, 0, 0, 0))
        img.save(p)
        rc, err = self.run_checker()
        self.assertEqual(rc, 1)
        self.assertIn("does not cover", err)

    def test_bad_wav(self):
        with wave.open(self.path("sound/click.wav"), "wb") as w:
            w.setnchannels(2)
            w.setsampwidth(2)
            w.setframerate(22050)
            w.writeframes(b"\0\0\0\0" * 100)
        rc, err = self.run_checker()
        self.assertEqual(rc, 1)
        self.assertIn("click.wav", err)


if __name__ == "__main__":
    unittest.main()
