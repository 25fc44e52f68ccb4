#!/usr/bin/env python3
"""Writes the game's title and level theme as a MIDI file, renders it with
fluidsynth and Debian's General MIDI soundfont, and encodes it as Ogg Vorbis
into content/sounds/MAIN_THEME.ogg (the game streams it while it plays).

The tune is a light, bouncy loop in C major at 112 beats per minute: a
marimba melody over a picked bass, electric-piano chords and a brushed
drum groove, 32 bars long, so it loops without a seam.
Run: python3 tools/make_theme.py [output folder]
Needs: fluidsynth, fluid-soundfont-gm, vorbis-tools (tools/install-deps.sh).
"""
import os
import struct
import subprocess
import sys
import tempfile
import wave

TPQ = 480  # ticks per quarter note
BPM = 112
SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"

NOTE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def pitch(name):
    """'C4' -> 60, 'F#3' -> 54."""
    base = NOTE[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        base += 1
        rest = rest[1:]
    elif rest.startswith("b"):
        base -= 1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + base


def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


class Track:
    def __init__(self, channel, program=None, volume=100):
        self.channel = channel
        self.events = []  # (tick, order, bytes)
        if program is not None:
            self.events.append((0, 0, bytes([0xC0 | channel, program])))
        self.events.append((0, 0, bytes([0xB0 | channel, 7, volume])))

    def note(self, start, length, note, velocity=90):
        self.events.append((start, 2, bytes([0x90 | self.channel, note, velocity])))
        self.events.append((start + length, 1, bytes([0x80 | self.channel, note, 0])))

    def chunk(self):
        data = b""
        now = 0
        for tick, _, event in sorted(self.events, key=lambda e: (e[0], e[1])):
            data += vlq(tick - now) + event
            now = tick
        data += vlq(0) + b"\xff\x2f\x00"
        return b"MTrk" + struct.pack(">I", len(data)) + data


BAR = 4 * TPQ
EIGHTH = TPQ // 2

# Four-bar chord cycle per section: (root, chord tones).
PROGRESSION_A = [("C3", ["C4", "E4", "G4"]), ("A2", ["A3", "C4", "E4"]),
                 ("F2", ["F3", "A3", "C4"]), ("G2", ["G3", "B3", "D4"])]
PROGRESSION_B = [("F2", ["F3", "A3", "C4"]), ("G2", ["G3", "B3", "D4"]),
                 ("E2", ["E3", "G#3", "B3"]), ("A2", ["A3", "C4", "E4"])]

# Melodies: per bar, (beat offset in eighths, length in eighths, note).
MELODY_A = [
    [(0, 2, "E5"), (2, 1, "G5"), (3, 1, "E5"), (4, 2, "D5"), (6, 2, "C5")],
    [(0, 3, "C5"), (3, 1, "A4"), (4, 2, "C5"), (6, 2, "E5")],
    [(0, 2, "F5"), (2, 1, "E5"), (3, 1, "D5"), (4, 2, "C5"), (6, 2, "A4")],
    [(0, 3, "B4"), (3, 1, "C5"), (4, 4, "D5")],
]
MELODY_A2 = [
    [(0, 2, "E5"), (2, 1, "G5"), (3, 1, "A5"), (4, 2, "G5"), (6, 2, "E5")],
    [(0, 2, "C5"), (2, 2, "E5"), (4, 2, "A5"), (6, 2, "G5")],
    [(0, 2, "F5"), (2, 1, "A5"), (3, 1, "G5"), (4, 2, "F5"), (6, 2, "D5")],
    [(0, 2, "D5"), (2, 2, "B4"), (4, 4, "C5")],
]
MELODY_B = [
    [(0, 3, "A5"), (3, 1, "G5"), (4, 2, "F5"), (6, 2, "C5")],
    [(0, 3, "B5"), (3, 1, "A5"), (4, 2, "G5"), (6, 2, "D5")],
    [(0, 2, "G#5"), (2, 2, "B5"), (4, 2, "E5"), (6, 2, "G#5")],
    [(0, 4, "A5"), (4, 2, "E5"), (6, 2, "C5")],
]


def build():
    melody = Track(0, program=12, volume=105)   # marimba
    chords = Track(1, program=4, volume=70)     # electric piano
    bass = Track(2, program=33, volume=100)     # picked bass
    drums = Track(9, volume=85)                 # the percussion channel
    sections = [(PROGRESSION_A, MELODY_A), (PROGRESSION_A, MELODY_A2), (PROGRESSION_B, MELODY_B),
                (PROGRESSION_A, MELODY_A2)]
    bar = 0
    for repeat in range(2):
        for progression, tune in sections:
            for i in range(4):
                start = bar * BAR
                root, tones = progression[i]
                for step, length, name in tune[i]:
                    melody.note(start + step * EIGHTH, length * EIGHTH - 20, pitch(name), 96 if step % 4 == 0 else 82)
                # Chords on the off-beats, a bouncy "and" feel.
                for beat in range(4):
                    for tone in tones:
                        chords.note(start + beat * TPQ + EIGHTH, EIGHTH - 30, pitch(tone), 58)
                # Bass: root, fifth, octave walk.
                r = pitch(root)
                for step, offset in enumerate([0, 7, 12, 7]):
                    bass.note(start + step * TPQ, TPQ - 60, r + offset, 92 if step == 0 else 78)
                # Drums: kick on 1 and 3, snare on 2 and 4, closed hats on eighths.
                for beat in range(4):
                    t = start + beat * TPQ
                    drums.note(t, 60, 36 if beat % 2 == 0 else 38, 90 if beat % 2 == 0 else 70)
                    drums.note(t, 40, 42, 50)
                    drums.note(t + EIGHTH, 40, 42, 38)
                if repeat == 1 and bar == 63:
                    drums.note(start + 3 * TPQ + EIGHTH, 60, 49, 70)  # a crash into the loop
                bar += 1
    tempo = Track(0)
    tempo.events = [(0, 0, b"\xff\x51\x03" + struct.pack(">I", 60000000 // BPM)[1:])]
    tracks = [tempo, melody, chords, bass, drums]
    header = b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), TPQ)
    return header + b"".join(t.chunk() for t in tracks), bar


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "content", "sounds")
    midi, bars = build()
    seconds = bars * 4 * 60.0 / BPM
    with tempfile.TemporaryDirectory() as tmp:
        mid_path = os.path.join(tmp, "theme.mid")
        wav_path = os.path.join(tmp, "theme.wav")
        with open(mid_path, "wb") as f:
            f.write(midi)
        subprocess.run(["fluidsynth", "-ni", "-q", "-g", "0.6", "-r", "44100", "-F", wav_path, SOUNDFONT, mid_path],
                       check=True)
        # Cut to whole bars so the loop keeps its beat (fluidsynth adds a reverb tail).
        trimmed = os.path.join(tmp, "trimmed.wav")
        with wave.open(wav_path, "rb") as src, wave.open(trimmed, "wb") as dst:
            dst.setparams(src.getparams())
            dst.writeframes(src.readframes(int(seconds * src.getframerate())))
        out = os.path.join(out_dir, "MAIN_THEME.ogg")
        subprocess.run(["oggenc", "-Q", "-q", "4", "-o", out, trimmed], check=True)
    print(f"wrote {out} ({seconds:.1f} s)")


if __name__ == "__main__":
    main()
