#!/usr/bin/env python3
"""Checks the include rules of docs/architecture.md over the code folders.

A layer includes only the layers beneath it and the engine; nothing outside
engine/ includes the headers of the libraries the engine wraps (SDL, OpenGL,
Bullet, OpenAL, SQLite, libcurl, Vorbis, libzip, Dear ImGui, stb, ...), whether
by its own path or by a relative "../" path. Every library header must belong
to a library the build links. Prints every broken include with its file and line and exits 1 when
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
    # The level runner and the tools that play the game stand on it.
    "runner": {"engine", "foundation", "persistence", "shell", "gameplay", "services"},
    "app": {"engine", "foundation", "persistence", "shell", "gameplay", "services", "debug", "runner"},
}
LAYERS = set(ALLOWED)

# Every outside library the build links, by its name in CMake, with the
# header paths it is included by and who may include it. The engine links
# glm and nlohmann_json publicly (their types are the engine's vocabulary) and
# foundation hands pugixml on publicly; every other library is the engine's
# alone. A library CMake links that is missing here fails the check, so the
# table cannot fall behind the build.
ENGINE_ONLY, EVERYWHERE = "engine only", "everywhere"
LIBRARIES = [
    # (CMake name, shown as, header pattern, who may include it)
    ("SDL2", "SDL", r"^(SDL2?/|SDL[_.])", ENGINE_ONLY),
    ("EPOXY", "OpenGL", r"^(GL/|GLES\d?/|OpenGL/|glad/|epoxy/|KHR/)", ENGINE_ONLY),
    ("BULLET", "Bullet", r"^(bullet/|Bullet[A-Za-z]*/|LinearMath/|btBullet|bt[A-Z]\w*\.h$)", ENGINE_ONLY),
    ("OPENAL", "OpenAL", r"^(AL/|OpenAL/|al\.h$|alc\.h$|alext\.h$)", ENGINE_ONLY),
    ("SQLite3", "SQLite", r"^sqlite3(ext)?\.h$", ENGINE_ONLY),
    ("CURL", "curl", r"^curl/", ENGINE_ONLY),
    ("VORBISFILE", "Vorbis", r"^(vorbis/|ogg/)", ENGINE_ONLY),
    ("LIBZIP", "libzip", r"^zip(conf)?\.h$", ENGINE_ONLY),
    ("IMGUI", "Dear ImGui", r"^(imgui[\w.]*\.h$|imgui/|backends/imgui)", ENGINE_ONLY),
    ("stb", "stb", r"^(stb/)?stb_\w+\.h$", ENGINE_ONLY),
    ("HTTPLIB", "cpp-httplib", r"^httplib\.h$", ENGINE_ONLY),
    ("libbacktrace", "libbacktrace", r"^backtrace(-supported)?\.h$", ENGINE_ONLY),
    ("GTest", "GoogleTest", r"^(gtest|gmock)/", ENGINE_ONLY),
    ("benchmark", "Google Benchmark", r"^benchmark/", ENGINE_ONLY),
    # The JSON benchmark's baseline; no code folder includes it.
    ("RAPIDJSON", "RapidJSON", r"^rapidjson/", ENGINE_ONLY),
    ("glm", "glm", r"^glm/", EVERYWHERE),
    ("nlohmann_json", "nlohmann::json", r"^nlohmann/", EVERYWHERE),
    ("PUGIXML", "pugixml", r"^pugixml\.hpp$|^pugiconfig\.hpp$", EVERYWHERE),
]
LIBRARY_PATTERNS = [(shown, re.compile(pattern), who) for _, shown, pattern, who in LIBRARIES]
# CMake names that are tools or parts of the toolchain, not libraries.
NOT_LIBRARIES = {"PkgConfig", "Threads", "Python3"}

# Headers of the C and C++ standard libraries, POSIX and the compiler's
# runtime: anyone may include them.
STANDARD_HEADERS = re.compile(
    r"^(\w+|c\w+|(assert|ctype|errno|fenv|float|inttypes|limits|locale|math|setjmp|signal|stdarg|stddef|stdint"
    r"|stdio|stdlib|string|time|wchar|wctype|unistd|fcntl|poll|pwd|grp|strings|dirent|dlfcn|pthread|sched|spawn"
    r"|termios|execinfo|cxxabi|netdb|syslog|libgen|glob|fnmatch|semaphore|malloc|alloca)\.h"
    r"|(sys|arpa|netinet|linux|bits)/[\w/]+\.h)$"
)

# How a build file names the libraries it links.
CMAKE_LIBRARY = [
    re.compile(r"^\s*find_package\(\s*(\w+)", re.M),
    re.compile(r"^\s*pkg_check_modules\(\s*(\w+)", re.M),
    re.compile(r"^\s*find_(?:library|path)\(\s*(\w+?)_(?:LIBRARY|INCLUDE_DIR)\b", re.M),
    re.compile(r"-print-file-name=(\w+)\.a"),
    re.compile(r"/usr/include/(\w+)\)"),
]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")


def layer_of_relative(root, path, header):
    """The layer a "../" include lands in, or None outside the code folders."""
    target = os.path.normpath(os.path.join(os.path.dirname(path), header))
    relative = os.path.relpath(target, root)
    first = relative.split(os.sep, 1)[0]
    return first if first in LAYERS else None


def check_file(root, path, layer):
    problems = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            quoted = match.group(1) == '"'
            header = match.group(2).strip()
            where = f"{path}:{number}: {layer}/ includes {header}"
            if quoted and header.startswith(("../", "./")):
                target = layer_of_relative(root, path, header)
                if target and target != layer and target not in ALLOWED[layer]:
                    problems.append(f"{where} (it climbs into the {target} layer, which is not beneath it)")
                continue
            first = header.split("/", 1)[0]
            if "/" in header and first in LAYERS:
                if first != layer and first not in ALLOWED[layer]:
                    problems.append(f"{where} (the {first} layer is not beneath it)")
                continue
            library = next(((shown, who) for shown, pattern, who in LIBRARY_PATTERNS if pattern.search(header)), None)
            if library:
                if library[1] == ENGINE_ONLY and layer != "engine":
                    problems.append(f"{where} ({library[0]} is for engine/ only)")
            elif not quoted and not STANDARD_HEADERS.match(header):
                problems.append(f"{where} (a header of no library the build knows; add the library to check_layers.py)")
    return problems


def check_build_files(root):
    """Every library the build links has its line in LIBRARIES."""
    known = {name for name, _, _, _ in LIBRARIES} | NOT_LIBRARIES
    problems = []
    for relative in ("CMakeLists.txt", "cmake/Libraries.cmake", "engine/CMakeLists.txt"):
        path = os.path.join(root, relative)
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for pattern in CMAKE_LIBRARY:
            for name in pattern.findall(text):
                if name not in known:
                    problems.append(f"{path}: links the library {name}, which check_layers.py does not place")
                    known.add(name)
    return problems


def check_tree(root):
    problems = check_build_files(root)
    for layer in sorted(LAYERS):
        top = os.path.join(root, layer)
        for folder, _, files in os.walk(top):
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    problems.extend(check_file(root, os.path.join(folder, name), layer))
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
        ("imgui", {"debug/A.cpp": "#include <imgui.h>\n"}, 1),
        ("imgui backend", {"shell/A.cpp": '#include "backends/imgui_impl_opengl3.h"\n'}, 1),
        ("vorbis", {"shell/A.cpp": "#include <vorbis/vorbisfile.h>\n"}, 1),
        ("zip", {"persistence/A.cpp": "#include <zip.h>\n"}, 1),
        ("stb", {"gameplay/A.cpp": '#include "stb_image.h"\n#include <stb/stb_truetype.h>\n'}, 2),
        ("httplib", {"services/A.cpp": "#include <httplib.h>\n"}, 1),
        ("backtrace", {"foundation/A.cpp": "#include <backtrace.h>\n"}, 1),
        ("gtest", {"gameplay/A.h": "#include <gtest/gtest.h>\n"}, 1),
        ("unknown library", {"services/A.cpp": "#include <boost/asio.hpp>\n"}, 1),
        ("engine's vocabulary", {"services/A.h": "#include <nlohmann/json.hpp>\n#include <glm/glm.hpp>\n"
                                                 "#include <pugixml.hpp>\n"}, 0),
        ("system headers", {"shell/A.cpp": "#include <unistd.h>\n#include <sys/wait.h>\n#include <cxxabi.h>\n"
                                           "#include <cstdio>\n#include <string_view>\n"}, 0),
        ("engine takes all", {"engine/ui/A.cpp": "#include <imgui.h>\n#include <zip.h>\n#include <stb_image.h>\n"
                                                 "#include <vorbis/vorbisfile.h>\n#include <backtrace.h>\n"}, 0),
        ("climbs a layer", {"foundation/easing/A.cpp": '#include "../../shell/Screen.h"\n'}, 1),
        ("climbs sideways", {"debug/A.cpp": '#include "../persistence/savedata/X.h"\n'}, 1),
        ("engine climbs", {"engine/core/A.cpp": '#include "../../gameplay/Level.h"\n'}, 1),
        ("game on its runner", {"gameplay/level/A.cpp": '#include "runner/LevelRunner.h"\n'}, 1),
        ("game climbs to its runner", {"gameplay/level/A.cpp": '#include "../../runner/Solution.h"\n'}, 1),
        ("runner on the game", {"runner/A.cpp": '#include "gameplay/level/GameController.h"\n'
                                                '#include "services/analytics/B.h"\n#include "../gameplay/C.h"\n'}, 0),
        ("runner on debug", {"runner/A.cpp": '#include "debug/menu/DebugMenu.h"\n'}, 1),
        ("runner and sdl", {"runner/A.cpp": "#include <SDL.h>\n"}, 1),
        ("app runs the runner", {"app/main.cpp": '#include "runner/LevelRunner.h"\n'}, 0),
        ("climbs down", {"shell/screens/A.cpp": '#include "../../persistence/B.h"\n#include "../widgets/C.h"\n'
                                                 '#include "./D.h"\n'}, 0),
        ("unplaced library", {"cmake/Libraries.cmake": "find_package(glm REQUIRED)\n"
                                                       "pkg_check_modules(YAML REQUIRED IMPORTED_TARGET yaml-cpp)\n"}, 1),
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
