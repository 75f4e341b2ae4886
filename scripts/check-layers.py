#!/usr/bin/env python3
"""Checks the rules of the source tree's layers (docs/architecture.md):

- a folder under src/ includes only the folders below it (LAYERS);
- no include circle between rooms: a header and its source are one room;
- the window and the command line tool reach the data file only through the
  store core, except in the file commands that work on any keyed data file,
  and no header of the store core lets the data file through;
- operating-system headers and the real file layer stand only in platform/
  and in the programs' mains, which create the layer and pass it down.

Prints each breach and exits with 1 when there is one.
  check-layers.py [SRC]   (default: the src folder beside this script's)
"""
import pathlib
import re
import sys

# Each folder with the folders it may include (besides itself).
LAYERS = {
    "guid": set(),
    "text": set(),
    "json": {"guid"},  # the hex digits of guid/GuidChars.h, the one conversion of bytes to hex
    "platform": {"guid"},  # the same, for the GUIDs it makes
    "datafile": {"platform", "text"},
    "store": {"datafile", "platform", "guid", "text"},
    "names": {"platform", "guid", "text"},
    "codebase": {"guid", "json", "names", "platform"},
    "helpviewer": set(),
    "app": {"store", "names", "codebase", "guid", "text", "json", "platform"},
    "cli": {"store", "names", "codebase", "guid", "text", "json", "platform", "datafile"},
}

# The only files of the front ends that may include the data file's headers:
# the commands that check and compact any keyed data file.
DATAFILE_FRONT_DOORS = {"cli/FileCommands.cpp"}

# The programs' entry points: they create the file layer and pass it down.
MAINS = {"app/main.cpp", "cli/main.cpp", "names/CompileNames.cpp"}

SYSTEM_HEADER = re.compile(
    r"#\s*include\s*<(unistd|fcntl|poll|pwd|grp|dirent|termios|spawn|dlfcn|signal|csignal|syslog|"
    r"sys/[a-z_/]+|linux/[a-z_/]+)\.?h?>")
INCLUDE = re.compile(r'#\s*include\s*"([^"]+)"')
REAL_FILES = re.compile(r"\bRealFiles\s*\(")


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def room_of(rel):
    return str(rel.with_suffix(""))


def find_cycles(edges):
    """The strongly connected components of more than one room (Tarjan)."""
    index, low, on_stack, stack, cycles = {}, {}, set(), [], []
    counter = [0]
    sys.setrecursionlimit(10000)

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for nxt in edges.get(node, ()):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            component = []
            while True:
                top = stack.pop()
                on_stack.discard(top)
                component.append(top)
                if top == node:
                    break
            if len(component) > 1:
                cycles.append(sorted(component))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return cycles


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "src")
    breaches = []
    edges = {}
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        rel = path.relative_to(src)
        layer = rel.parts[0]
        text = strip_comments(path.read_text(encoding="utf-8", errors="replace"))
        room = room_of(rel)
        for included in INCLUDE.findall(text):
            target = src / included
            if not target.exists():
                target = path.parent / included
            if not target.exists():
                continue  # a generated header
            target_rel = target.resolve().relative_to(src.resolve())
            target_layer = target_rel.parts[0]
            target_room = room_of(target_rel)
            if target_room != room:
                edges.setdefault(room, set()).add(target_room)
            if target_layer == "datafile" and layer in ("app", "cli"):
                if str(rel) not in DATAFILE_FRONT_DOORS:
                    breaches.append(f"{rel}: includes {included}; the front ends reach the data file through store/")
            elif target_layer == "datafile" and layer == "store" and path.suffix == ".h":
                breaches.append(f"{rel}: includes {included}; a store header would let the data file through")
            elif target_layer != layer and layer in LAYERS and target_layer not in LAYERS[layer]:
                breaches.append(f"{rel}: includes {included}, but {layer}/ may not include {target_layer}/")
        if layer != "platform" and str(rel) not in MAINS:
            for header in SYSTEM_HEADER.finditer(text):
                breaches.append(f"{rel}: includes the system header <{header.group(0).split('<')[1]}; "
                                "operating-system access belongs in platform/")
            if REAL_FILES.search(text):
                breaches.append(f"{rel}: calls RealFiles(); the file layer is created in main and passed down")
    for cycle in find_cycles(edges):
        breaches.append("include circle between " + ", ".join(cycle))
    for breach in breaches:
        print(breach)
    return 1 if breaches else 0


if __name__ == "__main__":
    sys.exit(main())
