#!/usr/bin/env python3
"""Synthesises the game's sound effects into content/sounds/*.wav (the music
comes from tools/make_theme.py).

Every sound is made from sine waves, simple envelopes and seeded noise, so
the output is the same on every run. Looping sounds contain whole periods
of every frequency they use, so they loop without a click.
Run: python3 tools/make_sounds.py [output folder]
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050


def tone(freq, t):
    return math.sin(2 * math.pi * freq * t)


def envelope(t, length, attack=0.005, release=None):
    release = length * 0.6 if release is None else release
    if t < attack:
        return t / attack
    return max(0.0, 1 - (t - attack) / max(release, 1e-6)) if t > length - release else 1.0


def render(length, voice):
    return [voice(i / RATE) for i in range(int(length * RATE))]


def noise(seed, length, smooth):
    # Low-passed white noise; `smooth` near 1 is darker.
    rng = random.Random(seed)
    out, y = [], 0.0
    for _ in range(int(length * RATE)):
        y = smooth * y + (1 - smooth) * rng.uniform(-1, 1)
        out.append(y)
    peak = max(abs(v) for v in out) or 1
    return [v / peak for v in out]


def decay(t, rate):
    return math.exp(-rate * t)


def notes(sequence, gap=0.0):
    """sequence: (frequency, seconds) pairs played one after another."""
    samples = []
    for freq, length in sequence:
        samples += render(length, lambda t: 0.5 * tone(freq, t) * decay(t, 4) * envelope(t, length, 0.005, 0.05))
        samples += [0.0] * int(gap * RATE)
    return samples


def mix(*tracks):
    n = max(len(t) for t in tracks)
    return [sum(t[i] for t in tracks if i < len(t)) for i in range(n)]


def sounds():
    s = {}
    s["BUTTON_PRESS"] = render(0.08, lambda t: 0.6 * tone(1200, t) * decay(t, 60))
    s["BOX_SELECT"] = render(0.12, lambda t: 0.5 * tone(880 + 3600 * t, t) * decay(t, 20))
    s["POP"] = render(0.1, lambda t: 0.7 * tone(600 - 2000 * t, t) * decay(t, 30))
    whoosh = noise(11, 0.4, 0.92)
    s["WHOOSH"] = [0.8 * v * math.sin(math.pi * i / len(whoosh)) for i, v in enumerate(whoosh)]
    s["LEVEL_COMPLETE"] = notes([(523.25, 0.15), (659.25, 0.15), (783.99, 0.15), (1046.5, 0.4)])
    s["GAMEOVER"] = notes([(392.0, 0.25), (311.13, 0.25), (261.63, 0.45)])
    for n, f in ((1, 660), (2, 880), (3, 1100)):
        s["STAR_%d" % n] = render(0.35, lambda t, f=f: 0.5 * (tone(f, t) + 0.3 * tone(2 * f, t)) * decay(t, 9))
    s["FORKLIFT_ENGINE_START"] = render(
        0.6, lambda t: 0.5 * (tone(40 + 40 * t, t) + 0.4 * tone(120 + 80 * t, t)) * min(1, t * 8) * (1 - t / 0.6))
    # Loops: one second, whole-hertz frequencies.
    s["FORKLIFT_ENGINE"] = render(1.0, lambda t: 0.4 * (tone(55, t) + 0.5 * tone(110, t) + 0.25 * tone(165, t))
                                  * (0.8 + 0.2 * tone(8, t)))
    s["FORKLIFT_SPIN"] = render(1.0, lambda t: 0.35 * (tone(220, t) + 0.5 * tone(440, t)) * (0.6 + 0.4 * tone(6, t)))
    crash = noise(23, 0.35, 0.6)
    s["FORKLIFT_COLLISION"] = mix([0.7 * v * decay(i / RATE, 12) for i, v in enumerate(crash)],
                                  render(0.35, lambda t: 0.6 * tone(70, t) * decay(t, 10)))
    rumble = noise(31, 1.2, 0.8)
    s["SHELF_COLLAPSE"] = [0.7 * v * (0.5 + 0.5 * abs(math.sin(7 * math.pi * i / RATE))) * decay(i / RATE, 2.5)
                           for i, v in enumerate(rumble)]
    thud = noise(41, 0.2, 0.85)
    s["IMPACT"] = mix([0.4 * v * decay(i / RATE, 25) for i, v in enumerate(thud)],
                      render(0.2, lambda t: 0.7 * tone(90, t) * decay(t, 18)))
    boom = noise(53, 1.0, 0.95)
    s["EXPLOSION"] = [0.9 * v * min(1, i / 200) * decay(i / RATE, 3.5) for i, v in enumerate(boom)]
    return s


def write(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, v)) * 32767)) for v in samples))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content", "sounds")
    os.makedirs(out, exist_ok=True)
    for name, samples in sounds().items():
        write(os.path.join(out, name + ".wav"), samples)
        print("%s.wav %.2f s" % (name, len(samples) / RATE))


if __name__ == "__main__":
    main()
