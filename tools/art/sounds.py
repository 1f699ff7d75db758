"""Sound effects, synthesised: 16-bit PCM mono WAV at 44100 Hz.

Every sound is normalised to a peak of -1 dBFS and gets short fades at both
ends so it starts and stops without a click.  Noise comes from a seeded
generator, so the files are the same on every run.
"""

import math
import random
import struct
import wave

from .common import ensure_dir

RATE = 44100
PEAK_DBFS = -1.0
TWO_PI = 2.0 * math.pi


def _n(seconds):
    return int(round(seconds * RATE))


def _env_ad(t, attack, decay_tau):
    """Fast attack, exponential decay."""
    if t < attack:
        return t / attack
    return math.exp(-(t - attack) / decay_tau)


def _lowpass(samples, cutoffs):
    """One-pole low-pass with a per-sample cutoff (Hz)."""
    out = []
    y = 0.0
    for x, fc in zip(samples, cutoffs):
        a = 1.0 - math.exp(-TWO_PI * fc / RATE)
        y += a * (x - y)
        out.append(y)
    return out


def click():
    """A short wooden tick: a damped mid tone with a tiny noise edge."""
    n = _n(0.060)
    rnd = random.Random(101)
    out = []
    for i in range(n):
        t = i / RATE
        tone = (math.sin(TWO_PI * 1760 * t) * _env_ad(t, 0.0008, 0.010)
                + 0.6 * math.sin(TWO_PI * 880 * t) * _env_ad(t, 0.001, 0.018))
        noise = (rnd.random() * 2 - 1) * _env_ad(t, 0.0003, 0.003) * 0.5
        out.append(tone + noise)
    return out


def jump():
    """A soft upward blip, 150 ms."""
    n = _n(0.150)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        u = t / 0.150
        f = 520.0 * (2.0 ** (u * 1.1))          # a little over an octave up
        phase += TWO_PI * f / RATE
        env = (1.0 - math.exp(-u * 28.0)) * math.exp(-u * 3.2)
        s = math.sin(phase) + 0.25 * math.sin(2 * phase) \
            + 0.08 * math.sin(3 * phase)
        out.append(s * env)
    return out


def move():
    """A short airy whoosh, 200 ms: noise through a sweeping low-pass."""
    n = _n(0.200)
    rnd = random.Random(202)
    noise = [rnd.random() * 2 - 1 for _ in range(n)]
    cut = [300.0 + 3200.0 * math.sin(math.pi * i / n) ** 2 for i in range(n)]
    a = _lowpass(noise, cut)
    b = _lowpass(a, cut)
    # take away the lowest rumble with a gentle high-pass
    hp = _lowpass(b, [120.0] * n)
    out = []
    for i in range(n):
        u = i / n
        env = math.sin(math.pi * u) ** 1.2 * (1.0 - 0.3 * u)
        out.append((b[i] - hp[i]) * env)
    return out


def cantmove():
    """A low, soft double buzz, 250 ms."""
    n = _n(0.250)
    out = []
    pulses = ((0.0, 0.095), (0.130, 0.115))
    for i in range(n):
        t = i / RATE
        v = 0.0
        for start, length in pulses:
            if start <= t < start + length:
                u = (t - start) / length
                env = min(1.0, u * 12.0) * min(1.0, (1.0 - u) * 6.0)
                f = 150.0 if start == 0.0 else 132.0
                x = math.sin(TWO_PI * f * (t - start))
                # soft clipping gives a buzzy but rounded tone
                v += math.tanh(1.8 * x) * env * 0.8 \
                    + 0.2 * math.sin(TWO_PI * 2 * f * (t - start)) * env
        out.append(v)
    # soften the edges of the buzz
    return _lowpass(out, [1800.0] * n)


def destroy():
    """A bright rising chime with a sparkle tail, 500 ms."""
    n = _n(0.500)
    notes = (1046.5, 1318.5, 1568.0, 2093.0)   # C6 E6 G6 C7
    rnd = random.Random(303)
    sparkle = [(0.06 + 0.38 * rnd.random(), 3000 + 3000 * rnd.random())
               for _ in range(14)]
    out = [0.0] * n
    for k, f in enumerate(notes):
        start = k * 0.045
        for i in range(_n(start), n):
            t = i / RATE - start
            env = _env_ad(t, 0.004, 0.16 + 0.03 * k)
            # bell: fundamental plus slightly stretched partials
            s = (math.sin(TWO_PI * f * t)
                 + 0.35 * math.sin(TWO_PI * f * 2.01 * t) * math.exp(-t * 9)
                 + 0.15 * math.sin(TWO_PI * f * 3.02 * t) * math.exp(-t * 16))
            out[i] += s * env * (0.9 - 0.1 * k)
    for start, f in sparkle:
        for i in range(_n(start), min(n, _n(start + 0.06))):
            t = i / RATE - start
            out[i] += 0.18 * math.sin(TWO_PI * f * t) * _env_ad(t, 0.004,
                                                                 0.015)
    return out


def finish(samples, fade_in=0.002, fade_out=0.008):
    """Fade both ends, take out any DC offset and normalise the peak."""
    n = len(samples)
    mean = sum(samples) / n
    s = [x - mean for x in samples]
    fi, fo = max(1, _n(fade_in)), max(1, _n(fade_out))
    for i in range(min(fi, n)):
        s[i] *= i / fi
    for i in range(min(fo, n)):
        s[n - 1 - i] *= i / fo
    peak = max(abs(x) for x in s) or 1.0
    gain = (10.0 ** (PEAK_DBFS / 20.0)) * 32767.0 / peak
    return [int(round(x * gain)) for x in s]


def write_wav(path, ints):
    ensure_dir(path)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(struct.pack("<%dh" % len(ints), *ints))


SOUNDS = {
    "click": click,
    "jump": jump,
    "move": move,
    "cantmove": cantmove,
    "destroy": destroy,
}


def build(out):
    for name, fn in SOUNDS.items():
        write_wav("%s/sound/%s.wav" % (out, name), finish(fn()))
