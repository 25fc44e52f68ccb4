#!/usr/bin/env python3
"""Draws the game's UI pictures into content/images/ as PNG files.

Each picture is a union of simple shapes given as signed distances (negative
inside), filled with one colour and ringed with an outline, with a soft edge
one pixel wide. Run it again after changing a shape; the PNGs are committed.
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "content", "images")


def capsule(px, py, ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy) - r


def rounded_box(px, py, cx, cy, hx, hy, r):
    qx, qy = abs(px - cx) - hx + r, abs(py - cy) - hy + r
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def polygon(px, py, pts):
    d = float("inf")
    inside = False
    n = len(pts)
    for i in range(n):
        ax, ay = pts[i]
        bx, by = pts[(i + 1) % n]
        d = min(d, capsule(px, py, ax, ay, bx, by, 0.0))
        if (ay > py) != (by > py) and px < (bx - ax) * (py - ay) / (by - ay) + ax:
            inside = not inside
    return -d if inside else d


def star_points(cx, cy, outer, inner):
    pts = []
    for i in range(10):
        a = math.pi / 2 + i * math.pi / 5
        r = outer if i % 2 == 0 else inner
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def render(size, sdf, fill, outline, width):
    """RGBA rows, top row first; sdf takes (x, y) in 0..1 with y up."""
    px = 1.0 / size
    rows = []
    for j in range(size):
        row = bytearray()
        y = 1.0 - (j + 0.5) / size
        for i in range(size):
            x = (i + 0.5) / size
            d = sdf(x, y)
            cover = max(0.0, min(1.0, 0.5 - d / px))
            ring = max(0.0, min(1.0, 0.5 - (d + width) / px))  # 1 deep inside, 0 on the outline
            colour = [fill[k] * ring + outline[k] * (1 - ring) for k in range(4)]
            row += bytes(int(round(max(0.0, min(1.0, c)) * 255)) for c in colour[:3])
            row.append(int(round(colour[3] * cover * 255)))
        rows.append(bytes(row))
    return rows


def write_png(path, size, rows):
    raw = b"".join(b"\x00" + r for r in rows)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def finger(x, y):
    # A hand pointing up: the index finger's tip is at (0.38, 0.97).
    d = capsule(x, y, 0.38, 0.88, 0.38, 0.45, 0.085)
    d = min(d, rounded_box(x, y, 0.53, 0.26, 0.21, 0.2, 0.09))
    d = min(d, capsule(x, y, 0.53, 0.46, 0.53, 0.36, 0.07))
    d = min(d, capsule(x, y, 0.66, 0.44, 0.66, 0.35, 0.065))
    d = min(d, capsule(x, y, 0.77, 0.4, 0.77, 0.32, 0.06))
    d = min(d, capsule(x, y, 0.3, 0.28, 0.2, 0.42, 0.07))
    return d


STAR = star_points(0.5, 0.47, 0.46, 0.2)

PICTURES = {
    # name: (size, shape, fill, outline, outline width)
    "Finger": (128, finger, (1, 1, 1, 1), (0.08, 0.1, 0.16, 1), 0.035),
    "Star": (128, lambda x, y: polygon(x, y, STAR), (0.98, 0.76, 0.1, 1), (0.55, 0.3, 0.02, 1), 0.02),
    "StarSlot": (128, lambda x, y: polygon(x, y, STAR), (0.1, 0.12, 0.18, 0.55), (0.55, 0.6, 0.7, 1), 0.025),
}

if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for name, (size, shape, fill, outline, width) in PICTURES.items():
        write_png(os.path.join(OUT, name + ".png"), size, render(size, shape, fill, outline, width))
        print("wrote", name + ".png")
