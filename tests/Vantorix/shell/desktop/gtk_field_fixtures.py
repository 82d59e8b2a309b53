# GTK 3 windows with one text view each, for desktop tests of what a toolkit
# may do that the common ones seldom do. The first argument picks one:
#   panel   the text view sits in a panel that keeps the focused state while
#           the text view inside it has the keyboard focus, as LibreOffice's
#           document panel does on some starts: the field is the deepest
#           focused element, not the first
#   beside  a panel beside the text view says it is focused and announces
#           so right after each focus and caret announcement of the text
#           view, as LibreOffice's window may after its paragraph: the field
#           is the one that still says it is focused, not the one announced
#           last
#   short   the text view's accessible insertion takes only the first half of
#           the text it is given (a toolkit that reads the length otherwise
#           than it was meant)
# Prints "ready <pid>" once its window is mapped.
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Atk", "1.0")
from gi.repository import Atk, GLib, Gtk  # noqa: E402


class FocusedPanelAccessible(Gtk.ContainerAccessible):
    def do_ref_state_set(self):
        states = Gtk.ContainerAccessible.do_ref_state_set(self)
        states.add_state(Atk.StateType.FOCUSED)
        return states


class FocusedPanel(Gtk.Box):
    pass


FocusedPanel.set_accessible_type(FocusedPanelAccessible.__gtype__)


class ShortInsertAccessible(Gtk.TextViewAccessible, Atk.EditableText):
    def do_insert_text(self, string, length, position):
        buffer = self.get_widget().get_buffer()
        text = string.encode("utf-8")[:length].decode("utf-8", "ignore")
        text = text[: max(1, len(text) // 2)]
        buffer.insert(buffer.get_iter_at_offset(position), text)
        return position + len(text)


class ShortInsertView(Gtk.TextView):
    pass


ShortInsertView.set_accessible_type(ShortInsertAccessible.__gtype__)

kind = sys.argv[1] if len(sys.argv) > 1 else "panel"
win = Gtk.Window(title="GTK field")
win.set_default_size(600, 300)
view = ShortInsertView() if kind == "short" else Gtk.TextView()
if kind == "panel":
    panel = FocusedPanel(orientation=Gtk.Orientation.VERTICAL)
    panel.pack_start(view, True, True, 0)
    win.add(panel)
elif kind == "beside":
    box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
    panel = FocusedPanel(orientation=Gtk.Orientation.VERTICAL)
    panel.pack_start(Gtk.Label(label="Styles"), False, False, 0)
    box.pack_start(panel, False, False, 0)
    box.pack_start(view, True, True, 0)
    win.add(box)

    def announce_panel(*_):
        panel.get_accessible().notify_state_change(Atk.StateType.FOCUSED, True)

    # Right after each of the text view's own announcements: the bus carries
    # the view's event, then the panel's.
    view_accessible = view.get_accessible()
    view_accessible.connect("state-change", lambda _a, name, on: name == "focused" and on and announce_panel())
    view_accessible.connect("text-caret-moved", announce_panel)
else:
    win.add(view)
win.connect("destroy", Gtk.main_quit)
win.show_all()
view.grab_focus()


def ready(*_):
    sys.stdout.write("ready %d\n" % os.getpid())
    sys.stdout.flush()
    return False


win.connect("map-event", lambda *_: GLib.timeout_add(200, ready) and False)
Gtk.main()
