#!/usr/bin/env python3
"""The layer check: reads every #include of the tree and fails when one
crosses a layer.

    layer_check.py [ROOT]      (ROOT: the source tree, this file's ../ by default)

Each library folder may include only the folders below it: the window
system knows no class library, the class library no component, the bar
none of the media control service (it speaks the declarations of
platform/mciapi, which the service implements), nothing below the programs
a screen (platform/present). Inside the service, only the drivers know a
driver; the engine, the formats and the transport core include no
Service.h (they take the settings and the debug log from Settings.h and
reach the pump through the waker), and the transport core, which works in
the medium's time alone, no GStreamer header. The system libraries
each belong to one folder: GStreamer to the media control service, SDL to
the presenter, libpng and FreeType to the window system. Programs, tests,
benchmarks and tools may include anything.

Prints one line per crossing (file:line: what it includes, and the rule)
and exits 1 when there is any, 0 otherwise.
"""
import os
import re
import sys

# Library folder -> the project folders its files may include.
_WIN = {"platform/win"}
_VCL = _WIN | {"platform/vcl"}
_BAR = _VCL | {"platform/mciapi", "mplayer2"}
LAYERS = {
    "platform/win": _WIN,
    "platform/vcl": _VCL,
    "platform/mciapi": _WIN | {"platform/mciapi"},
    "platform/mci": _WIN | {"platform/mciapi", "platform/mci"},
    "mplayer2": _BAR,
    "orvpellax": _BAR | {"orvpellax"},
    "package": _BAR | {"orvpellax", "package"},
    "platform/present": _VCL | {"platform/present"},
}

# Every folder an include can name, for finding which one it names.
PROJECT_FOLDERS = set(LAYERS) | {"apps", "tests", "bench", "tools", "examples", "resources"}

# System headers -> the one library folder that may include them.
SYSTEM = [
    (re.compile(r"^(gst|glib|gio|gobject)/|^glib(-object)?\.h$"), "GStreamer", "platform/mci"),
    (re.compile(r"^SDL2?/|^SDL[_.]"), "SDL", "platform/present"),
    (re.compile(r"^png\.h$|^pngconf\.h$"), "libpng", "platform/win"),
    (re.compile(r"^ft2build\.h$|^freetype/"), "FreeType", "platform/win"),
]

# Inside the service: sub-folder -> sub-folders of platform/mci it must not
# include.
SERVICE_INSIDE = {
    "platform/mci/engine": {"platform/mci/drivers"},
    "platform/mci/formats": {"platform/mci/drivers"},
    "platform/mci/transport": {"platform/mci/drivers"},
}
# The service's hub, and the sub-folders that may not include it.
SERVICE_HUB = "platform/mci/Service.h"
HUB_FREE = {"platform/mci/engine", "platform/mci/formats", "platform/mci/transport"}
# Sub-folders of the service that include no GStreamer header.
GSTREAMER_FREE = {"platform/mci/transport"}

SKIP_DIRS = {".git", "build"}
SOURCE = re.compile(r"\.(h|hpp|c|cc|cpp|cxx|inc)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def folder_of(path, folders):
    """The longest folder of `folders` that holds `path` (a path relative to
    the root), or None."""
    best = None
    for f in folders:
        if (path == f or path.startswith(f + "/")) and (best is None or len(f) > len(best)):
            best = f
    return best


def resolve(root, source, name, quoted):
    """The root-relative path that an include names: from the root as the
    tree writes them ("platform/win/Window.h"), or beside the including
    file for a quoted name found there."""
    if quoted:
        beside = os.path.normpath(os.path.join(os.path.dirname(source), name))
        if os.path.exists(os.path.join(root, beside)) and folder_of(name, PROJECT_FOLDERS) is None:
            return beside
    if folder_of(name, PROJECT_FOLDERS) is not None:
        return name
    return None


def check_file(root, source):
    """The crossings of one file (root-relative path), as printable lines."""
    layer = folder_of(source, LAYERS)
    if layer is None:
        return []
    inside = folder_of(source, SERVICE_INSIDE)
    problems = []
    with open(os.path.join(root, source), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            quoted, name = m.group(1) == '"', m.group(2)
            where = f"{source}:{number}: {line.strip()}"
            target = resolve(root, source, name, quoted)
            if target is not None:
                to = folder_of(target, PROJECT_FOLDERS)
                if to not in LAYERS[layer]:
                    problems.append(f"{where}: {layer} may not include {to}")
                elif inside and folder_of(target, SERVICE_INSIDE[inside]):
                    problems.append(f"{where}: {inside} may not include a driver")
                elif inside in HUB_FREE and target == SERVICE_HUB:
                    problems.append(f"{where}: {inside} may not include the service's hub (Settings.h, Waker.h)")
                continue
            for pattern, library, owner in SYSTEM:
                if not pattern.search(name):
                    continue
                if layer != owner:
                    problems.append(f"{where}: {library} belongs to {owner}, not {layer}")
                elif inside in GSTREAMER_FREE:
                    problems.append(f"{where}: {inside} may not include {library}")
    return problems


def sources(root):
    for directory, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS and not d.startswith("build-"))
        for name in sorted(files):
            if SOURCE.search(name):
                yield os.path.relpath(os.path.join(directory, name), root)


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    root = os.path.abspath(root)
    problems = []
    count = 0
    for source in sources(root):
        count += 1
        problems += check_file(root, source)
    for p in problems:
        print(p)
    if problems:
        print(f"layer check: {len(problems)} include(s) cross a layer", file=sys.stderr)
        return 1
    print(f"layer check: {count} files, no include crosses a layer")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
