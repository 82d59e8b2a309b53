# A Tk window with one multi-line text widget, for desktop tests: an
# application that is not on the accessibility bus. Commands on standard
# input, one per line, each answered with one line on standard output:
#   value    the widget's text, percent-encoded (any word after it is ignored)
#   focus    give the widget the keyboard focus; "ok"
#   select <text>   replace the text (percent-encoded) and select all of it; "ok"
# It prints "ready <pid>" once its window is mapped. With --keep-selection its
# selection is not offered as the PRIMARY selection (only Ctrl+C copies it).
# With --no-paste it has no paste key (Ctrl+V does nothing there).
import os
import sys
import tkinter as tk
from urllib.parse import quote, unquote

root = tk.Tk(className="tktext")
root.title("Tk text")
text = tk.Text(root, width=60, height=8, exportselection="--keep-selection" not in sys.argv)
text.pack()
if "--no-paste" in sys.argv:
    root.event_delete("<<Paste>>")


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


pending = b""


def command(_fd, _mask):
    global pending
    data = os.read(sys.stdin.fileno(), 4096)
    if not data:
        root.destroy()
        return
    pending += data
    while b"\n" in pending:
        line, pending = pending.split(b"\n", 1)
        words = line.decode().split()
        verb = words[0] if words else ""
        if verb == "value":
            # The widget always ends with a newline of its own.
            say(quote(text.get("1.0", "end-1c"), safe=""))
        elif verb == "focus":
            text.focus_force()
            say("ok")
        elif verb == "select":
            text.delete("1.0", "end")
            text.insert("1.0", unquote(words[1]) if len(words) > 1 else "")
            text.tag_add("sel", "1.0", "end-1c")
            say("ok")
        elif verb == "quit":
            root.destroy()
            return
        else:
            say("unknown")


root.createfilehandler(sys.stdin, tk.READABLE, command)


def ready():
    text.focus_force()
    say("ready %d" % os.getpid())


root.wait_visibility()
root.after(0, ready)
root.mainloop()
