#!/usr/bin/env python3
"""Packs a scene bundle: a zip archive of content/scenes/NAME.scene.json and
the content files its text names (any string value that is a path below the
content folder, with or without its extension), under their content-relative
names. Writes OUT/Android/NAME.assetbundle.

Usage: tools/pack_bundle.py SCENE [--content DIR] [--out DIR]
"""
import argparse
import json
import os
import sys
import zipfile


def named_files(value, content):
    found = set()
    stack = [value]
    while stack:
        item = stack.pop()
        if isinstance(item, dict):
            stack.extend(item.values())
        elif isinstance(item, list):
            stack.extend(item)
        elif isinstance(item, str) and item and not item.startswith("/") and ".." not in item.split("/"):
            candidate = os.path.join(content, item)
            if os.path.isfile(candidate):
                found.add(item)
                continue
            folder, base = os.path.split(candidate)
            if os.path.isdir(folder):
                for entry in os.listdir(folder):
                    if entry.split(".")[0] == base and os.path.isfile(os.path.join(folder, entry)):
                        found.add(os.path.relpath(os.path.join(folder, entry), content))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("scene")
    parser.add_argument("--content", default=os.path.join(os.path.dirname(__file__), "..", "content"))
    parser.add_argument("--out", default=".")
    args = parser.parse_args()
    if "/" in args.scene or "\\" in args.scene or args.scene in ("", ".", ".."):
        sys.exit("pack_bundle: refused the scene name " + repr(args.scene))
    scene_file = os.path.join("scenes", args.scene + ".scene.json")
    scene_path = os.path.join(args.content, scene_file)
    with open(scene_path, encoding="utf-8") as f:
        scene = json.load(f)
    files = {scene_file} | named_files(scene, args.content)
    out_dir = os.path.join(args.out, "Android")
    os.makedirs(out_dir, exist_ok=True)
    out_path = os.path.join(out_dir, args.scene + ".assetbundle")
    temp = out_path + ".partial"
    with zipfile.ZipFile(temp, "w", zipfile.ZIP_DEFLATED) as bundle:
        for name in sorted(files):
            bundle.write(os.path.join(args.content, name), name.replace(os.sep, "/"))
    os.replace(temp, out_path)
    print(out_path + ": " + str(len(files)) + " files")


if __name__ == "__main__":
    main()
