# A Tk window with one entry field, for desktop tests: an application that is
# not on the accessibility bus. Commands on standard input, one per line,
# each answered with one line on standard output:
#   value    the field's text, percent-encoded (any word after it is ignored)
#   focus    give the field the keyboard focus; "ok"
# It prints "ready <pid>" once its window is mapped.
import os
import sys
import tkinter as tk
from urllib.parse import quote

root = tk.Tk(className="tkfield")
root.title("Tk field")
entry = tk.Entry(root, width=40)
entry.pack()


def say(text):
    sys.stdout.write(text + "\n")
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
            say(quote(entry.get(), safe=""))
        elif verb == "focus":
            entry.focus_force()
            say("ok")
        else:
            say("unknown")


root.createfilehandler(sys.stdin, tk.READABLE, command)


def ready():
    entry.focus_force()
    say("ready %d" % os.getpid())


root.wait_visibility()
root.after(0, ready)
root.mainloop()
