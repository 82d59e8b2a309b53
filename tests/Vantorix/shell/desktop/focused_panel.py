# A GTK 3 window whose text view sits in a panel that keeps the focused state
# while the text view inside it has the keyboard focus, as LibreOffice's
# document panel does on some starts: the field is the deepest focused
# element, not the first. Prints "ready <pid>" once its window is mapped.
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

win = Gtk.Window(title="Focused panel")
win.set_default_size(600, 300)
panel = FocusedPanel(orientation=Gtk.Orientation.VERTICAL)
view = Gtk.TextView()
panel.pack_start(view, True, True, 0)
win.add(panel)
win.connect("destroy", Gtk.main_quit)
win.show_all()
view.grab_focus()


def ready(*_):
    sys.stdout.write("ready %d\n" % os.getpid())
    sys.stdout.flush()
    return False


win.connect("map-event", lambda *_: GLib.timeout_add(200, ready) and False)
Gtk.main()
