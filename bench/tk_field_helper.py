#!/usr/bin/env python3
"""A Tk window with one entry field, for the insertion benchmark: an
application that shows nothing on the accessibility bus.

Commands on standard input, one per line, each answered with one line:
  value   the field's text, percent-encoded
  clear   empties the field; "ok"
  watch   from now on, each change of the field's text is told at once,
          unasked, as a line "changed <ns> <text>": the monotonic clock's
          nanoseconds then and the percent-encoded text; "ok"
  quit
It prints "ready <pid>" once its window is mapped and the field has the focus.
With --no-paste the entry has no paste key (Ctrl+V does nothing there).
"""
import os
import sys
import time
import tkinter
import urllib.parse

root = tkinter.Tk(className='tkfield')
root.title('Tk field')
content = tkinter.StringVar(root)
entry = tkinter.Entry(root, width=40, textvariable=content)
entry.pack(padx=8, pady=8)
if '--no-paste' in sys.argv[1:]:
    root.event_delete('<<Paste>>')


def say(text):
    sys.stdout.write(text + '\n')
    sys.stdout.flush()


def changed(*_args):
    say('changed %d %s' % (time.clock_gettime_ns(time.CLOCK_MONOTONIC),
                           urllib.parse.quote(entry.get(), safe='')))


def command(_fd, _mask):
    line = sys.stdin.readline()
    if not line:
        root.destroy()
        return
    verb = line.strip()
    if verb == 'value':
        say(urllib.parse.quote(entry.get(), safe=''))
    elif verb == 'clear':
        entry.delete(0, 'end')
        say('ok')
    elif verb == 'watch':
        content.trace_add('write', changed)
        say('ok')
    elif verb == 'quit':
        root.destroy()
    else:
        say('unknown')


def ready():
    root.focus_force()
    entry.focus_set()
    say('ready %d' % os.getpid())


root.tk.createfilehandler(sys.stdin, tkinter.READABLE, command)
root.wait_visibility(root)
root.after(50, ready)
root.mainloop()
