#!/usr/bin/env python3
"""Lists every #include in src/ that points up the layer order of
docs/ARCHITECTURE.md. Exits 1 when there is one that is not a known
exception. Run from anywhere: python3 tools/layers.py"""
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")

# Module (folder/file name without extension) or folder -> layer, bottom up.
LAYERS = {
    "platform": 1,
    "shell/shell": 2, "shell/settings": 2, "shell/notices": 2,
    "wad": 3,
    "games": 3.5,       # the game definitions, between the WAD layer and the toolkit
    "editor/graphics": 4, "editor/mouse": 4, "editor/dialogs": 4, "editor/keys": 4,
    "level": 5,
    "objects": 6,
    "viewers": 7,
    "dialogs": 8,
    "editor": 9,        # the loop, entry, map drawing and menu bar
    "shell/prompt": 10,
    "main": 10,
}

# Includes known to run up, each with the change that will remove it.
KNOWN = set()


def module(path):
    return os.path.splitext(path)[0]


def layer(mod):
    if mod in LAYERS:
        return LAYERS[mod]
    folder = mod.split("/")[0]
    return LAYERS.get(folder)


def main():
    src = os.path.join(ROOT, "src")
    found = 0
    for folder, _, files in sorted(os.walk(src)):
        for name in sorted(files):
            path = os.path.relpath(os.path.join(folder, name), src)
            mod = module(path)
            here = layer(mod)
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = re.match(r'\s*#include "([^"]+)"', line)
                    if not m or not os.path.exists(os.path.join(src, m.group(1))):
                        continue
                    target = module(m.group(1))
                    there = layer(target)
                    if target == mod or here is None or there is None or there <= here:
                        continue
                    known = (mod, target) in KNOWN
                    print(f"src/{path}:{number}: layer {here} includes {m.group(1)} (layer {there})"
                          + (" [known]" if known else ""))
                    found += not known
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
