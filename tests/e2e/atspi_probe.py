# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader sees of the running program, through AT-SPI (pyatspi).

    atspi_probe.py OUT tree
        the program's accessible tree: one line per object, "depth<TAB>role<TAB>name<TAB>states"
    atspi_probe.py OUT do ROLE NAME ACTION
        does ACTION (e.g. "Press") on the first object of role ROLE named NAME
    atspi_probe.py OUT name ROLE PATTERN
        the name of the first object of role ROLE whose name matches the regular expression
    atspi_probe.py OUT watch SECONDS [ROLE NAME ACTION]
        listens for SECONDS: each change of an object's name and each object that takes the focus,
        as "name<TAB>seconds<TAB>role<TAB>name" and "focus<TAB>seconds<TAB>role<TAB>name", seconds
        counted from the start; does the action, if one is given, a second after it begins to
        listen (once what came before has been announced), and tells when: "action<TAB>seconds"

OUT is the file the answer goes to; its first line is "listening" once a watch has begun. The
program is the application named "stillpick" on the accessibility bus of DBUS_SESSION_BUS_ADDRESS;
the probe waits up to ten seconds for it to appear. Exit code 0, or 1 with the reason on stderr.
"""

import re
import sys
import time

import pyatspi
from gi.repository import GLib

APPLICATION = "stillpick"


def find_application():
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            # The window is there once the application has a child.
            if app is not None and app.name == APPLICATION and app.childCount > 0:
                return app
        time.sleep(0.2)
    sys.exit(f"no application named {APPLICATION!r} on the accessibility bus")


def walk(accessible, depth=0):
    yield depth, accessible
    for index in range(accessible.childCount):
        child = accessible.getChildAtIndex(index)
        if child is not None:
            yield from walk(child, depth + 1)


def states(accessible):
    names = [pyatspi.stateToString(s) for s in accessible.getState().getStates()]
    return ",".join(sorted(names))


def find(app, role, matches):
    for _, accessible in walk(app):
        if accessible.getRoleName() == role and matches(accessible.name):
            return accessible
    sys.exit(f"no {role} matching the name asked for")


def do_action(app, role, name, action):
    target = find(app, role, lambda n: n == name)
    actions = target.queryAction()
    for index in range(actions.nActions):
        if actions.getName(index).lower() == action.lower():
            if not actions.doAction(index):
                sys.exit(f"{action} on {role} {name!r} was refused")
            return
    sys.exit(f"{role} {name!r} has no action {action!r}")


def watch(out, app, seconds, action):
    start = time.monotonic()
    lines = []

    def heard(event):
        source = event.source
        if source is None or source.getApplication() != app:
            return
        stamp = f"{time.monotonic() - start:.3f}"
        if event.type.startswith("object:property-change:accessible-name"):
            lines.append(f"name\t{stamp}\t{source.getRoleName()}\t{source.name}")
        elif event.type.startswith("object:state-changed:focused") and event.detail1 == 1:
            lines.append(f"focus\t{stamp}\t{source.getRoleName()}\t{source.name}")

    def begin():
        out.write("listening\n")
        out.flush()
        return False

    def act():
        lines.append(f"action\t{time.monotonic() - start:.3f}")
        do_action(app, *action)
        return False

    pyatspi.Registry.registerEventListener(
        heard, "object:property-change:accessible-name", "object:state-changed:focused")
    GLib.idle_add(begin)
    if action:
        GLib.timeout_add(1000, act)
    GLib.timeout_add(int(seconds * 1000), lambda: pyatspi.Registry.stop())
    pyatspi.Registry.start()
    out.write("".join(line + "\n" for line in lines))


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    with open(argv[1], "w", encoding="utf-8") as out:
        command, arguments = argv[2], argv[3:]
        app = find_application()
        if command == "tree":
            for depth, accessible in walk(app):
                out.write(f"{depth}\t{accessible.getRoleName()}\t{accessible.name}\t"
                          f"{states(accessible)}\n")
        elif command == "do" and len(arguments) == 3:
            do_action(app, *arguments)
        elif command == "name" and len(arguments) == 2:
            pattern = re.compile(arguments[1])
            out.write(find(app, arguments[0], lambda n: pattern.search(n)).name + "\n")
        elif command == "watch" and len(arguments) in (1, 4):
            watch(out, app, float(arguments[0]), arguments[1:])
        else:
            sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
