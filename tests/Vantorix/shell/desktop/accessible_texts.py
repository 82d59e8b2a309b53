# Reads another application's texts back over the accessibility bus, for
# desktop tests that check what landed in a real application's field.
#   accessible_texts.py <pid>
# prints one JSON object per line for each element of the process's windows
# that is editable or focused and has text: {"role", "name", "states", "text",
# "depth"}. Exits 1 when the process is not on the bus.
import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

pid = int(sys.argv[1])
budget = [20000]
STATES = {
    "focused": Atspi.StateType.FOCUSED,
    "editable": Atspi.StateType.EDITABLE,
    "showing": Atspi.StateType.SHOWING,
}


def walk(node, depth):
    budget[0] -= 1
    if budget[0] < 0 or depth > 60:
        return
    try:
        states = node.get_state_set()
        held = [name for name, state in STATES.items() if states.contains(state)]
        if ("editable" in held or "focused" in held) and "Text" in node.get_interfaces():
            count = Atspi.Text.get_character_count(node)
            print(json.dumps({"role": node.get_role_name(), "name": node.get_name() or "", "states": held,
                              "text": Atspi.Text.get_text(node, 0, count), "depth": depth}, ensure_ascii=False))
        for i in range(min(node.get_child_count(), 1000)):
            child = node.get_child_at_index(i)
            if child is not None:
                walk(child, depth + 1)
    except Exception:  # an element gone while it was read
        pass


desktop = Atspi.get_desktop(0)
found = False
for i in range(desktop.get_child_count()):
    app = desktop.get_child_at_index(i)
    try:
        if app is None or app.get_process_id() != pid:
            continue
    except Exception:
        continue
    found = True
    walk(app, 0)
sys.stdout.flush()
sys.exit(0 if found else 1)
