#!/usr/bin/env python3
"""Checks the include rules of docs/architecture.md over the code folders.

A layer includes only the layers beneath it and the engine; nothing outside
engine/ includes the headers of SDL, OpenGL, Bullet, OpenAL, SQLite or
libcurl. Prints every broken include with its file and line and exits 1 when
there is one.

  check_layers.py ROOT       check the tree at ROOT
  check_layers.py --self-test  check small trees made to break each rule
"""

import os
import re
import sys
import tempfile

# What each code folder may include, besides itself and the libraries.
ALLOWED = {
    "engine": set(),
    "foundation": {"engine"},
    "persistence": {"engine", "foundation"},
    "shell": {"engine", "foundation", "persistence"},
    # The game makes its one call into the online services.
    "gameplay": {"engine", "foundation", "persistence", "shell", "services"},
    "services": {"engine", "foundation", "persistence", "shell"},
    "debug": {"engine", "foundation", "shell"},
    "app": {"engine", "foundation", "persistence", "shell", "gameplay", "services", "debug"},
}
LAYERS = set(ALLOWED)

# The libraries only the engine layer may include, by header path.
ENGINE_ONLY_HEADERS = [
    ("SDL", re.compile(r"^(SDL2?/|SDL[_.])")),
    ("OpenGL", re.compile(r"^(GL/|GLES\d?/|OpenGL/|glad/|epoxy/|KHR/)")),
    ("Bullet", re.compile(r"^(bullet/|Bullet[A-Za-z]*/|LinearMath/|btBullet|bt[A-Z]\w*\.h$)")),
    ("OpenAL", re.compile(r"^(AL/|OpenAL/|al\.h$|alc\.h$|alext\.h$)")),
    ("SQLite", re.compile(r"^sqlite3(ext)?\.h$")),
    ("curl", re.compile(r"^curl/")),
]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")


def check_file(path, layer):
    problems = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            header = match.group(2)
            first = header.split("/", 1)[0]
            if "/" in header and first in LAYERS and first != layer and first not in ALLOWED[layer]:
                problems.append(f"{path}:{number}: {layer}/ includes {header} (the {first} layer is not beneath it)")
            if layer != "engine":
                for library, pattern in ENGINE_ONLY_HEADERS:
                    if pattern.search(header):
                        problems.append(f"{path}:{number}: {layer}/ includes {header} ({library} is for engine/ only)")
    return problems


def check_tree(root):
    problems = []
    for layer in sorted(LAYERS):
        top = os.path.join(root, layer)
        for folder, _, files in os.walk(top):
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    problems.extend(check_file(os.path.join(folder, name), layer))
    return problems


def self_test():
    """Each made-up tree breaks one rule (or none) and must be judged so."""
    cases = [
        ("clean", {"shell/A.h": '#include "persistence/B.h"\n#include "engine/core/Object.h"\n#include <vector>\n'}, 0),
        ("layer above", {"foundation/A.h": '#include "shell/Screen.h"\n'}, 1),
        ("sideways", {"debug/A.cpp": '#include "persistence/savedata/X.h"\n'}, 1),
        ("engine up", {"engine/core/A.cpp": '#include "foundation/jobs/JobManager.h"\n'}, 1),
        ("sdl", {"gameplay/A.cpp": "#include <SDL2/SDL.h>\n"}, 1),
        ("gl", {"debug/A.cpp": "  #  include <GL/gl.h>\n"}, 1),
        ("bullet", {"shell/A.h": "#include <btBulletDynamicsCommon.h>\n"}, 1),
        ("openal", {"services/A.cpp": "#include <AL/al.h>\n"}, 1),
        ("sqlite", {"persistence/A.cpp": '#include "sqlite3.h"\n'}, 1),
        ("curl", {"services/net/A.cpp": "#include <curl/curl.h>\n"}, 1),
        ("engine may", {"engine/net/A.cpp": "#include <curl/curl.h>\n#include <sqlite3.h>\n#include <SDL.h>\n"}, 0),
        ("local header", {"gameplay/A.cpp": '#include "shell.h"\n#include "Helpers.h"\n'}, 0),
    ]
    failed = 0
    for name, files, expected in cases:
        with tempfile.TemporaryDirectory() as root:
            for relative, text in files.items():
                path = os.path.join(root, relative)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
            found = len(check_tree(root))
        if found != expected:
            print(f"self-test '{name}': {found} problems found, {expected} expected")
            failed += 1
    print(f"self-test: {len(cases) - failed} of {len(cases)} cases judged right")
    return 1 if failed else 0


def main(argv):
    if len(argv) == 2 and argv[1] == "--self-test":
        return self_test()
    if len(argv) != 2:
        print(__doc__)
        return 2
    problems = check_tree(argv[1])
    for p in problems:
        print(p)
    print(f"layering: {len(problems)} broken include(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
