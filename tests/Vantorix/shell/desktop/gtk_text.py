# A GTK 3 window with a text view that scrolls, for desktop tests: an
# application on the accessibility bus whose text is longer than its view.
# Commands on standard input, one per line, each answered with one line:
#   select <line> <lines>   select that many whole lines from that line (0 the
#                           first) and give the view the focus; "ok"
#   where <line>            where that line starts on the screen: "x y"
#   scrolled                how far the view is scrolled down, in pixels
#   quit
# It prints "ready <pid>" once its window is mapped. With --editable the view
# can be edited (as a text editor's).
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402

win = Gtk.Window(title="GTK text")
win.set_default_size(600, 400)
win.move(40, 40)
scroller = Gtk.ScrolledWindow()
view = Gtk.TextView()
view.set_editable("--editable" in sys.argv)
buffer = view.get_buffer()
buffer.set_text("\n".join("line %d holds a few words to be read aloud here" % i for i in range(300)))
scroller.add(view)
win.add(scroller)
adjustment = scroller.get_vadjustment()


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


pending = b""


def command(_source, _condition):
    global pending
    data = os.read(sys.stdin.fileno(), 4096)
    if not data:
        Gtk.main_quit()
        return False
    pending += data
    while b"\n" in pending:
        line, pending = pending.split(b"\n", 1)
        words = line.decode().split()
        verb = words[0] if words else ""
        if verb == "select":
            first, count = int(words[1]), int(words[2])
            start = buffer.get_iter_at_line(first)
            end = buffer.get_iter_at_line(first + count - 1)
            end.forward_to_line_end()
            buffer.select_range(start, end)
            win.present()
            view.grab_focus()
            say("ok")
        elif verb == "where":
            rect = view.get_iter_location(buffer.get_iter_at_line(int(words[1])))
            x, y = view.buffer_to_window_coords(Gtk.TextWindowType.TEXT, rect.x, rect.y)
            _, ox, oy = view.get_window(Gtk.TextWindowType.TEXT).get_origin()
            say("%d %d" % (ox + x, oy + y))
        elif verb == "scrolled":
            say("%d" % round(adjustment.get_value()))
        elif verb == "quit":
            Gtk.main_quit()
            return False
        else:
            say("unknown")
    return True


GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, command)
win.connect("destroy", Gtk.main_quit)
win.show_all()


def ready():
    say("ready %d" % os.getpid())
    return False


win.connect("map-event", lambda *_: GLib.timeout_add(200, ready) and False)
Gtk.main()
