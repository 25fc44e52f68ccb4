#!/usr/bin/env python3
"""Writes tests/foundation/data/easing_reference.inc: reference values of the
easing curves, computed in double precision straight from Penner's published
(t, b, c, d) equations, independently of the project's C++ code.

Run from the project root:  python3 tools/easing_reference.py
"""

import math
import os
import struct

PI = math.pi


# --- Penner's equations: t time, b begin, c change, d duration ---------------

def linear(t, b, c, d):
    return c * t / d + b


def in_quad(t, b, c, d):
    t /= d
    return c * t * t + b


def out_quad(t, b, c, d):
    t /= d
    return -c * t * (t - 2) + b


def in_out_quad(t, b, c, d):
    t /= d / 2
    if t < 1:
        return c / 2 * t * t + b
    t -= 1
    return -c / 2 * (t * (t - 2) - 1) + b


def in_cubic(t, b, c, d):
    t /= d
    return c * t ** 3 + b


def out_cubic(t, b, c, d):
    t = t / d - 1
    return c * (t ** 3 + 1) + b


def in_out_cubic(t, b, c, d):
    t /= d / 2
    if t < 1:
        return c / 2 * t ** 3 + b
    t -= 2
    return c / 2 * (t ** 3 + 2) + b


def in_quart(t, b, c, d):
    t /= d
    return c * t ** 4 + b


def out_quart(t, b, c, d):
    t = t / d - 1
    return -c * (t ** 4 - 1) + b


def in_out_quart(t, b, c, d):
    t /= d / 2
    if t < 1:
        return c / 2 * t ** 4 + b
    t -= 2
    return -c / 2 * (t ** 4 - 2) + b


def in_quint(t, b, c, d):
    t /= d
    return c * t ** 5 + b


def out_quint(t, b, c, d):
    t = t / d - 1
    return c * (t ** 5 + 1) + b


def in_out_quint(t, b, c, d):
    t /= d / 2
    if t < 1:
        return c / 2 * t ** 5 + b
    t -= 2
    return c / 2 * (t ** 5 + 2) + b


def in_sine(t, b, c, d):
    return -c * math.cos(t / d * (PI / 2)) + c + b


def out_sine(t, b, c, d):
    return c * math.sin(t / d * (PI / 2)) + b


def in_out_sine(t, b, c, d):
    return -c / 2 * (math.cos(PI * t / d) - 1) + b


def in_expo(t, b, c, d, guarded=True):
    if guarded and t == 0:
        return b
    return c * 2 ** (10 * (t / d - 1)) + b


def out_expo(t, b, c, d, guarded=True):
    if guarded and t == d:
        return b + c
    return c * (-(2 ** (-10 * t / d)) + 1) + b


def in_out_expo(t, b, c, d, guarded=True):
    if guarded and t == 0:
        return b
    if guarded and t == d:
        return b + c
    t /= d / 2
    if t < 1:
        return c / 2 * 2 ** (10 * (t - 1)) + b
    t -= 1
    return c / 2 * (-(2 ** (-10 * t)) + 2) + b


def in_circ(t, b, c, d):
    t /= d
    return -c * (math.sqrt(1 - t * t) - 1) + b


def out_circ(t, b, c, d):
    t = t / d - 1
    return c * math.sqrt(1 - t * t) + b


def in_out_circ(t, b, c, d):
    t /= d / 2
    if t < 1:
        return -c / 2 * (math.sqrt(1 - t * t) - 1) + b
    t -= 2
    return c / 2 * (math.sqrt(1 - t * t) + 1) + b


def in_elastic(t, b, c, d, p=None):
    if t == 0:
        return b
    t /= d
    if t == 1:
        return b + c
    p = d * 0.3 if p is None else p
    s = p / 4  # amplitude equal to the change
    t -= 1
    return -(c * 2 ** (10 * t) * math.sin((t * d - s) * (2 * PI) / p)) + b


def out_elastic(t, b, c, d, p=None):
    if t == 0:
        return b
    t /= d
    if t == 1:
        return b + c
    p = d * 0.3 if p is None else p
    s = p / 4
    return c * 2 ** (-10 * t) * math.sin((t * d - s) * (2 * PI) / p) + c + b


def in_out_elastic(t, b, c, d, p=None):
    if t == 0:
        return b
    t /= d / 2
    if t == 2:
        return b + c
    p = d * (0.3 * 1.5) if p is None else p
    s = p / 4
    t -= 1
    if t < 0:
        return -0.5 * (c * 2 ** (10 * t) * math.sin((t * d - s) * (2 * PI) / p)) + b
    return c * 2 ** (-10 * t) * math.sin((t * d - s) * (2 * PI) / p) * 0.5 + c + b


def in_back(t, b, c, d, s=1.70158):
    t /= d
    return c * t * t * ((s + 1) * t - s) + b


def out_back(t, b, c, d, s=1.70158):
    t = t / d - 1
    return c * (t * t * ((s + 1) * t + s) + 1) + b


def in_out_back(t, b, c, d, s=1.70158):
    s *= 1.525
    t /= d / 2
    if t < 1:
        return c / 2 * (t * t * ((s + 1) * t - s)) + b
    t -= 2
    return c / 2 * (t * t * ((s + 1) * t + s) + 2) + b


def out_bounce(t, b, c, d):
    t /= d
    if t < 1 / 2.75:
        return c * (7.5625 * t * t) + b
    if t < 2 / 2.75:
        t -= 1.5 / 2.75
        return c * (7.5625 * t * t + 0.75) + b
    if t < 2.5 / 2.75:
        t -= 2.25 / 2.75
        return c * (7.5625 * t * t + 0.9375) + b
    t -= 2.625 / 2.75
    return c * (7.5625 * t * t + 0.984375) + b


def in_bounce(t, b, c, d):
    return c - out_bounce(d - t, 0, c, d) + b


def in_out_bounce(t, b, c, d):
    if t < d / 2:
        return in_bounce(t * 2, 0, c, d) * 0.5 + b
    return out_bounce(t * 2 - d, 0, c, d) * 0.5 + c * 0.5 + b


def spring(t, b, c, d):
    """The common 'spring' ease over a unit progress (not one of Penner's)."""
    v = min(max(t / d, 0.0), 1.0)
    v = (math.sin(v * PI * (0.2 + 2.5 * v ** 3)) * (1 - v) ** 2.2 + v) * (1 + 1.2 * (1 - v))
    return b + c * v


def clamped_linear(t, b, c, d):
    return b + c * min(max(t / d, 0.0), 1.0)


# Easing.EaseType 0..21, in order.
EASE_TYPES = [
    linear, in_quad, out_quad, in_out_quad, in_sine, out_sine, in_out_sine,
    in_expo, out_expo, in_out_expo, in_circ, out_circ, in_out_circ,
    in_elastic, out_elastic, in_out_elastic, in_back, out_back, in_out_back,
    in_bounce, out_bounce, in_out_bounce,
]

# EasingFunction.Ease 0..31, in order: normalised progress (d = 1), no guards
# on the exponential curves, and the elastic period 0.3 in all three kinds.
EASE_FUNCTIONS = [
    in_quad, out_quad, in_out_quad, in_cubic, out_cubic, in_out_cubic,
    in_quart, out_quart, in_out_quart, in_quint, out_quint, in_out_quint,
    in_sine, out_sine, in_out_sine,
    lambda t, b, c, d: in_expo(t, b, c, d, guarded=False),
    lambda t, b, c, d: out_expo(t, b, c, d, guarded=False),
    lambda t, b, c, d: in_out_expo(t, b, c, d, guarded=False),
    in_circ, out_circ, in_out_circ, clamped_linear, spring,
    in_bounce, out_bounce, in_out_bounce, in_back, out_back, in_out_back,
    lambda t, b, c, d: in_elastic(t, b, c, d, p=0.3),
    lambda t, b, c, d: out_elastic(t, b, c, d, p=0.3),
    lambda t, b, c, d: in_out_elastic(t, b, c, d, p=0.3),
]

FRACTIONS = [0.0, 0.05, 0.1, 0.2, 0.25, 0.3, 0.4, 0.45, 0.5, 0.55, 0.6, 0.7, 0.75, 0.8, 0.9, 0.95, 1.0]
DURATIONS = [1.0, 2.0, 3.0, 0.3]
FUNCTION_RANGES = [(0.0, 1.0), (2.0, -3.0)]


def f32(x):
    """The nearest single-precision value, written so that C++ reads it back exactly."""
    return struct.unpack("f", struct.pack("f", x))[0]


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out_path = os.path.join(root, "tests", "foundation", "data", "easing_reference.inc")
    lines = [
        "// Generated by tools/easing_reference.py from the published easing equations,",
        "// in double precision. Do not edit by hand.",
        "",
        "// { Easing::EaseType, time, duration, fraction }",
        "static const EaseTypeReference kEaseTypeReference[] = {",
    ]
    for index, curve in enumerate(EASE_TYPES):
        for d in DURATIONS:
            for frac in FRACTIONS:
                t = f32(frac * d)  # the time as the C++ side will hold it
                value = curve(t, 0.0, 1.0, f32(d))
                lines.append("    {%d, %.9g, %.9g, %.17g}," % (index, t, f32(d), value))
    lines.append("};")
    lines.append("")
    lines.append("// { EasingFunction::Ease, start, end, value, result }")
    lines.append("static const EaseFunctionReference kEaseFunctionReference[] = {")
    for index, curve in enumerate(EASE_FUNCTIONS):
        for start, end in FUNCTION_RANGES:
            for v in FRACTIONS + [-0.25, 1.5]:
                if index in (18, 19, 20) and (v < 0 or v > 1):
                    continue  # the circle curves are not defined outside the unit range
                value = curve(f32(v), start, end - start, 1.0)
                lines.append("    {%d, %.9g, %.9g, %.9g, %.17g}," % (index, start, end, f32(v), value))
    lines.append("};")
    os.makedirs(os.path.dirname(out_path), exist_ok=True)
    with open(out_path, "w") as out:
        out.write("\n".join(lines) + "\n")
    print("wrote", out_path)


if __name__ == "__main__":
    main()
