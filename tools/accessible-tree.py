#!/usr/bin/python3
# Prints the accessibility tree (AT-SPI) of a running application: one line
# per object, indented by depth, with its role, name, description and states,
# and "UNNAMED" for a control a screen reader would announce without a name.
#   accessible-tree.py <application name> [seconds to wait for it]
import sys
import time

import pyatspi

# Roles that are announced by what they hold, or not at all, and need no name.
CONTAINERS = {
    "application", "frame", "filler", "panel", "scroll pane", "viewport", "tool bar",
    "menu bar", "status bar", "separator", "page tab list", "table row", "list",
    "layered pane", "root pane", "unknown", "redundant object", "section",
}


def find_application(name, seconds):
    deadline = time.time() + seconds
    while True:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == name:
                return app
        if time.time() > deadline:
            return None
        time.sleep(0.2)


def dump(node, depth, unnamed):
    try:
        role = node.getRoleName()
        name = node.name or ""
        description = node.description or ""
        states = sorted(pyatspi.stateToString(s) for s in node.getState().getStates())
    except Exception as error:  # an object that went away meanwhile
        print("  " * depth + f"<gone: {error}>")
        return
    flag = ""
    if not name and role not in CONTAINERS and "showing" in states:
        flag = "  UNNAMED"
        unnamed.append(role)
    shown = [s for s in states if s in ("focusable", "focused", "showing", "enabled")]
    print("  " * depth + f"[{role}] {name!r}" + (f" ({description!r})" if description else "") +
          f" {','.join(shown)}{flag}")
    if role in ("table", "tree table", "tree", "list") and node.childCount > 40:
        print("  " * (depth + 1) + f"... {node.childCount} children (cells not listed)")
        return
    for child in node:
        if child is not None:
            dump(child, depth + 1, unnamed)


def main():
    if len(sys.argv) < 2:
        print(__doc__ or "usage: accessible-tree.py <application name> [seconds]", file=sys.stderr)
        return 2
    app = find_application(sys.argv[1], float(sys.argv[2]) if len(sys.argv) > 2 else 10)
    if app is None:
        print(f"no application named {sys.argv[1]!r} on the accessibility bus", file=sys.stderr)
        return 1
    unnamed = []
    dump(app, 0, unnamed)
    print(f"{len(unnamed)} shown control(s) without a name" + (f": {', '.join(unnamed)}" if unnamed else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
