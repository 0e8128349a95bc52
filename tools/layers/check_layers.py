#!/usr/bin/env python3
"""Fails when a source file includes a header from a folder above its own layer, or from another
folder of the same layer. The order is listed once, here, bottom-up; the README repeats it.

    check_layers.py [ROOT]          check the tree (ROOT defaults to the checkout)
    check_layers.py --graph [ROOT]  print which folder includes which
"""
import os
import re
import sys

# Bottom-up. Folders on one line form one layer and may not include each other.
LAYERS = [
    ["platform/engine"],
    ["platform/tween", "platform/android", "platform/framework"],
    ["shell"],
    ["services"],
    ["data"],
    ["ui"],
    ["ads"],
    ["world"],
    ["screens"],
    ["game"],
]
# The programs on top: they may include any layer and each other; nothing below includes them.
USERS = ["host", "tools", "bench", "fuzz", "tests"]

# Include paths a library sees: the platform folders see only platform/, the rest the root first.
PLATFORM_PATHS = ["platform"]
GAME_PATHS = ["", "platform", "tests"]

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SOURCES = (".h", ".hpp", ".cpp", ".cc")


def folder_of(rel):
    """The layer folder (or user folder) a path from the root belongs to, or None."""
    parts = rel.split("/")
    if parts[0] == "platform" and len(parts) > 2:
        return "platform/" + parts[1]
    if len(parts) > 1:
        return parts[0]
    return None


def rank_table():
    rank = {}
    for i, layer in enumerate(LAYERS):
        for folder in layer:
            rank[folder] = i
    for folder in USERS:
        rank[folder] = len(LAYERS)
    return rank


def resolve(root, rel_file, include):
    here = os.path.dirname(rel_file)
    candidates = [os.path.join(here, include)]
    paths = PLATFORM_PATHS if rel_file.startswith("platform/") else GAME_PATHS
    candidates += [os.path.join(p, include) for p in paths]
    for c in candidates:
        c = os.path.normpath(c)
        if os.path.isfile(os.path.join(root, c)):
            return c
    return None


def scan(root):
    """Yields (file, include, resolved path) for every quoted include under the checked folders."""
    tops = sorted({f.split("/")[0] for layer in LAYERS for f in layer} | set(USERS))
    for top in tops:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith("."))
            for name in sorted(filenames):
                if not name.endswith(SOURCES):
                    continue
                rel = os.path.relpath(os.path.join(dirpath, name), root)
                with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for m in INCLUDE.finditer(text):
                    target = resolve(root, rel, m.group(1))
                    if target:
                        yield rel, m.group(1), target


def unlisted_folders(root, rank):
    """Top-level folders holding C++ sources that the order does not name."""
    found = []
    for entry in sorted(os.listdir(root)):
        path = os.path.join(root, entry)
        if entry.startswith(".") or entry in ("build", "Assets", "docs", "scripts") or not os.path.isdir(path):
            continue
        subs = [entry + "/" + s for s in sorted(os.listdir(path))] if entry == "platform" else [entry]
        for sub in subs:
            if sub in rank or not os.path.isdir(os.path.join(root, sub)):
                continue
            for _, _, files in os.walk(os.path.join(root, sub)):
                if any(f.endswith(SOURCES) for f in files):
                    found.append(sub)
                    break
    return found


def check(root):
    rank = rank_table()
    errors = []
    for folder in unlisted_folders(root, rank):
        errors.append(f"{folder}/: not in the layer order (tools/layers/check_layers.py)")
    for rel, include, target in scan(root):
        src, dst = folder_of(rel), folder_of(target)
        if src is None or dst is None or src == dst or src not in rank or dst not in rank:
            continue
        if rank[src] == len(LAYERS) and rank[dst] == len(LAYERS):
            continue  # the programs on top may share code
        if rank[dst] > rank[src]:
            errors.append(f'{rel}: includes "{include}" from {dst}/, a layer above {src}/')
        elif rank[dst] == rank[src]:
            errors.append(f'{rel}: includes "{include}" from {dst}/, beside {src}/ in the same layer')
    return errors


def graph(root):
    edges = {}
    for rel, _, target in scan(root):
        src, dst = folder_of(rel), folder_of(target)
        if src and dst and src != dst:
            edges.setdefault(src, set()).add(dst)
    for src in sorted(edges):
        print(f"{src} -> {' '.join(sorted(edges[src]))}")


def main(argv):
    args = [a for a in argv if not a.startswith("--")]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), "..", ".."))
    if "--graph" in argv:
        graph(root)
        return 0
    errors = check(root)
    for e in errors:
        print(e)
    if errors:
        print(f"{len(errors)} include(s) against the layer order")
        return 1
    print("layers: every include goes down")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
