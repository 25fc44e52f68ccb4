#!/usr/bin/env python3
"""Writes a large level for the benchmarks: level 3's scene (the same
forklifts, lanes, conveyors and stacks, so level 3's solution plays it the
same) with more box stacks added in halls south and north of the lanes, and
the level's bounds moved out to the floor's edge around them.

The added stacks stand away from every lane, path and conveyor: no forklift,
finger or delivered box comes near them, so the level ends as level 3 does
while every stack's boxes and shelving take part in each frame's work.
Never shipped: the benchmark writes it into a folder of its own.

Run: python3 tools/make_large_level.py OUTPUT.scene.json [--stacks N] [--source SCENE]
"""
import argparse
import copy
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_SOURCE = os.path.join(HERE, "..", "content", "scenes", "ZerkLevel3.scene.json")
COLOURS = ["BLUE", "RED", "GREEN", "CYAN", "YELLOW", "PURPLE"]

# The floor is 60 x 60 about the origin; the bounds become walls on its edge.
FLOOR_HALF = 30.0
BOUNDS = {
    "BoundsWest": ([-FLOOR_HALF + 0.5, 2, 0], [1, 4, 2 * FLOOR_HALF]),
    "BoundsEast": ([FLOOR_HALF - 0.5, 2, 0], [1, 4, 2 * FLOOR_HALF]),
    "BoundsSouth": ([0, 2, -FLOOR_HALF + 0.5], [2 * FLOOR_HALF, 4, 1]),
    "BoundsNorth": ([0, 2, FLOOR_HALF - 0.5], [2 * FLOOR_HALF, 4, 1]),
}
# Where added stacks stand: rows south of the southmost stacks (level 3's
# play area ends at z -13.5) and north of its northmost conveyor (z 22.5),
# columns three units apart across the level's width. A stack's volume
# reaches 1.9 in front of its origin and 2.95 behind it.
COLUMNS = [-17.0 + 3.0 * i for i in range(13)]
ROWS = [-16.0, -21.5, -27.0, 25.5]


def stack_spots():
    for z in ROWS:
        for x in COLUMNS:
            yield x, z


def make_stack(template, number, x, z):
    stack = copy.deepcopy(template)
    name = "StackHall%d" % number
    stack["name"] = name
    stack["transform"] = {"position": [x, 0, z], "rotation": [0, 0, 0]}
    for i, box in enumerate(stack.get("children", [])):
        box["name"] = "%sBox%d" % (name, i + 1)
        for component in box.get("components", []):
            if component.get("type") == "Box":
                component.setdefault("fields", {})["_colour"] = COLOURS[(number + i) % len(COLOURS)]
    return stack


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output")
    parser.add_argument("--stacks", type=int, default=60, help="stacks in all, level 3's included (default 60)")
    parser.add_argument("--source", default=DEFAULT_SOURCE)
    args = parser.parse_args()

    with open(args.source, encoding="utf-8") as f:
        scene = json.load(f)
    objects = scene["objects"]
    stacks = [o for o in objects if o.get("template") == "BoxStack"]
    if not stacks:
        sys.exit("make_large_level: %s has no box stacks" % args.source)
    spots = list(stack_spots())
    extra = args.stacks - len(stacks)
    if extra < 0 or extra > len(spots):
        sys.exit("make_large_level: --stacks must be between %d and %d" % (len(stacks), len(stacks) + len(spots)))

    for o in objects:
        if o.get("name") in BOUNDS:
            position, size = BOUNDS[o["name"]]
            o.setdefault("transform", {})["position"] = position
            for component in o.get("components", []):
                if component.get("type") == "BoxCollider":
                    component.setdefault("fields", {})["size"] = size

    # Added after every object of level 3, so those keep their order.
    objects.extend(make_stack(stacks[0], n + 1, x, z) for n, (x, z) in enumerate(spots[:extra]))

    folder = os.path.dirname(os.path.abspath(args.output))
    os.makedirs(folder, exist_ok=True)
    with open(args.output, "w", encoding="utf-8") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")
    print("%s: %d stacks (%d added)" % (args.output, len(stacks) + extra, extra))


if __name__ == "__main__":
    main()
