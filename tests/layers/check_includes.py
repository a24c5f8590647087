"""Checks that every include of the layers points down: a folder includes only itself and the
folders it depends on, directly or through them (docs/architecture.md). cli/, the tests, the
benches, the examples and the fuzz targets stand above every layer and are not checked.

usage: check_includes.py SOURCE_DIR
"""
import pathlib
import re
import sys

# Each folder and the folders it depends on directly (the DEPS of its CMake target; inside
# platform/word, the floors of the engine). A file belongs to the longest folder its path starts
# with.
DEPENDS = {
    "platform/rtl": [],
    "platform/ole": ["platform/rtl"],
    "platform/db": ["platform/rtl"],
    "platform/vcl": ["platform/rtl"],
    "platform/widgetset": ["platform/vcl"],
    "platform/widgetset/qt": ["platform/widgetset"],
    "platform/designintf": ["platform/vcl"],
    "platform/designintf/qt": ["platform/designintf", "platform/widgetset/qt"],
    "platform/word/package": ["platform/rtl"],
    "platform/word/programs": ["platform/rtl"],
    "platform/word/model": ["platform/word/package", "platform/word/programs", "platform/ole"],
    "platform/word/server": ["platform/word/model"],
    "forms": ["platform/vcl"],
    "report": ["platform/designintf", "forms", "platform/db", "platform/ole"],
    "util": ["platform/designintf"],
    "scribpak": ["report", "util"],
}


def folder_of(path):
    matches = [f for f in DEPENDS if path == f or path.startswith(f + "/")]
    return max(matches, key=len) if matches else None


def below(folder, seen=None):
    seen = set() if seen is None else seen
    for dep in DEPENDS[folder]:
        if dep not in seen:
            seen.add(dep)
            below(dep, seen)
    return seen


root = pathlib.Path(sys.argv[1])
faults = []
tops = sorted({folder.split("/")[0] for folder in DEPENDS})
for path in sorted(p for top in tops for p in (root / top).glob("**/*")):
    if path.suffix not in (".h", ".cpp"):
        continue
    relative = path.relative_to(root).as_posix()
    folder = folder_of(relative)
    if folder is None:
        continue
    allowed = below(folder) | {folder}
    for included in re.findall(r'^#include "([^"]+)"', path.read_text(encoding="utf-8"), re.M):
        target = folder_of(included)
        if target is None or target in allowed:
            continue
        faults.append(f"{relative} includes {included}: {folder} does not depend on {target}")
if faults:
    sys.exit("\n".join(faults))
print("every include points down the layers")
