#!/usr/bin/python3
# An application whose menus are exported over the session bus, not drawn in
# its window, for the menu reader's desktop tests:
#   gtk          a GTK application with a menu bar model ("org.gtk.Menus",
#                "org.gtk.Actions"); GTK itself exports it and names it in
#                the window's properties; the window draws no menu bar
#   gtk-many     the same with a menu of 200 commands
#   dbusmenu     a window whose menu bar is exported as "com.canonical.dbusmenu"
#                (the "File" menu is filled only when it is about to show)
#   foreign      a dbusmenu window that names the bus daemon's name, which
#                belongs to another process
# It reads commands on standard input, one per line, and answers each:
#   window     the X window's id
#   triggered  the commands carried out so far, joined by "|"
#   quit       ends the application
# It prints "ready <pid>" once its window is shown and its menus exported.
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import Gio, GLib, Gtk  # noqa: E402

MODE = sys.argv[1] if len(sys.argv) > 1 else "gtk"
triggered = []
window = None


def answer(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def on_stdin(source, condition):
    line = sys.stdin.readline()
    if not line:
        Gtk.main_quit() if app is None else app.quit()
        return False
    command = line.strip()
    if command == "window":
        answer(str(window.get_window().get_xid()) if window and window.get_window() else "0")
    elif command == "triggered":
        answer("|".join(triggered))
    elif command == "quit":
        answer("ok")
        Gtk.main_quit() if app is None else app.quit()
        return False
    else:
        answer("unknown")
    return True


def item(label, action, target=None, accel=None):
    it = Gio.MenuItem.new(label, None)
    if target is None:
        it.set_action_and_target_value(action, None)
    else:
        it.set_action_and_target_value(action, GLib.Variant("s", target))
    if accel:
        it.set_attribute_value("accel", GLib.Variant("s", accel))
    return it


def menubar_model():
    bar = Gio.Menu()
    if MODE == "gtk-many":
        many = Gio.Menu()
        for i in range(1, 201):
            many.append_item(item("Item %d" % i, "app.item", str(i)))
        bar.append_submenu("Many", many)
        return bar
    file_menu = Gio.Menu()
    first = Gio.Menu()
    first.append_item(item("_New Note", "app.new-note", accel="<Primary>n"))
    first.append_item(item("Open…", "win.open", accel="<Primary>o"))
    recent = Gio.Menu()
    recent.append_item(item("Shopping.txt", "win.recent", "Shopping.txt"))
    more = Gio.Menu()
    more.append_item(item("Archive.txt", "win.recent", "Archive.txt"))
    deeper = Gio.Menu()
    deeper.append_item(item("Too Deep", "app.new-note"))
    more.append_submenu("Deeper", deeper)
    recent.append_submenu("More", more)
    first.append_submenu("Recent", recent)
    file_menu.append_section(None, first)
    last = Gio.Menu()
    last.append_item(item("Export", "app.export"))
    last.append_item(item("Quit", "app.quit", accel="<Primary>q"))
    file_menu.append_section(None, last)
    bar.append_submenu("_File", file_menu)
    edit = Gio.Menu()
    edit.append_item(item("Undo", "win.undo", accel="<Primary>z"))
    edit.append_item(item("Not Exported", "app.nothing"))
    edit.append_item(item("_Find", "win.find", accel="<Primary><Alt>f"))
    bar.append_submenu("_Edit", edit)
    help_menu = Gio.Menu()
    help_menu.append_item(item("About", "app.about"))
    bar.append_submenu("_Help", help_menu)
    return bar


def add_action(group, name, parameter=None, enabled=True):
    action = Gio.SimpleAction.new(name, GLib.VariantType.new(parameter) if parameter else None)
    action.set_enabled(enabled)

    def run(_action, value):
        triggered.append(name if value is None else "%s:%s" % (name, value.get_string()))

    action.connect("activate", run)
    group.add_action(action)


def announce_when_mapped(win):
    def mapped(*_args):
        GLib.idle_add(lambda: answer("ready %d" % os.getpid()) and False)
        return False

    win.connect("map-event", mapped)


app = None
if MODE in ("gtk", "gtk-many"):
    app = Gtk.Application(application_id="org.vantorix.MenuExport.p%d" % os.getpid())

    def startup(application):
        Gtk.Settings.get_default().set_property("gtk-shell-shows-menubar", True)
        add_action(application, "new-note")
        add_action(application, "export", enabled=False)
        add_action(application, "quit")
        add_action(application, "about")
        add_action(application, "item", "s")
        application.set_menubar(menubar_model())

    def activate(application):
        global window
        window = Gtk.ApplicationWindow(application=application, title="Exported menus")
        for name, parameter in (("open", None), ("recent", "s"), ("undo", None), ("find", None)):
            add_action(window, name, parameter)
        window.set_default_size(320, 200)
        window.add(Gtk.TextView())
        announce_when_mapped(window)
        window.show_all()

    app.connect("startup", startup)
    app.connect("activate", activate)
    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, on_stdin)
    app.run([sys.argv[0]])
    sys.exit(0)

# dbusmenu: the interface, served by hand.
DBUSMENU_XML = """
<node>
  <interface name="com.canonical.dbusmenu">
    <method name="GetLayout">
      <arg type="i" name="parentId" direction="in"/>
      <arg type="i" name="recursionDepth" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="u" name="revision" direction="out"/>
      <arg type="(ia{sv}av)" name="layout" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg type="i" name="id" direction="in"/>
      <arg type="b" name="needUpdate" direction="out"/>
    </method>
    <method name="Event">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="eventId" direction="in"/>
      <arg type="v" name="data" direction="in"/>
      <arg type="u" name="timestamp" direction="in"/>
    </method>
  </interface>
</node>
"""
file_filled = False
ITEMS = {
    1: {"label": "_File", "children-display": "submenu"},
    10: {"label": "Save As", "shortcut": [["Control", "Shift", "s"]]},
    11: {"label": "_Print"},
    2: {"label": "Edit", "children-display": "submenu"},
    3: {"label": "Undo", "shortcut": [["Control", "z"]]},
    4: {"label": "Hidden", "visible": False},
    5: {"type": "separator"},
    6: {"label": "Disabled", "enabled": False},
    7: {"label": "Help", "children-display": "submenu"},
    8: {"label": "About"},
}


def children_of(node):
    if node == 0:
        return [1, 2, 7]
    if node == 1:
        return [10, 11] if file_filled else []
    return {2: [3, 4, 5, 6], 7: [8]}.get(node, [])


def layout(node):
    props = {}
    for key, value in ITEMS.get(node, {}).items():
        if key == "shortcut":
            props[key] = GLib.Variant("aas", value)
        elif isinstance(value, bool):
            props[key] = GLib.Variant("b", value)
        else:
            props[key] = GLib.Variant("s", value)
    kids = [GLib.Variant("(ia{sv}av)", layout(child)) for child in children_of(node)]
    return (node, props, kids)


def on_call(connection, sender, path, interface, method, parameters, invocation):
    global file_filled
    if method == "GetLayout":
        invocation.return_value(GLib.Variant("(u(ia{sv}av))", (1, layout(parameters[0]))))
    elif method == "AboutToShow":
        if parameters[0] == 1:
            file_filled = True
        invocation.return_value(GLib.Variant("(b)", (parameters[0] == 1,)))
    elif method == "Event":
        item_id, event = parameters[0], parameters[1]
        if event == "clicked":
            triggered.append(ITEMS.get(item_id, {}).get("label", str(item_id)).replace("_", ""))
        invocation.return_value(None)
    else:
        invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)


bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
node_info = Gio.DBusNodeInfo.new_for_xml(DBUSMENU_XML)
bus.register_object("/MenuBar", node_info.interfaces[0], on_call, None, None)
window = Gtk.Window(title="Exported dbusmenu")
window.set_default_size(320, 200)
window.add(Gtk.TextView())
window.connect("destroy", lambda *_: Gtk.main_quit())


def name_the_menu(win):
    service = "org.freedesktop.DBus" if MODE == "foreign" else bus.get_unique_name()
    win.get_window().set_utf8_property("_KDE_NET_WM_APPMENU_SERVICE_NAME", service)
    win.get_window().set_utf8_property("_KDE_NET_WM_APPMENU_OBJECT_PATH", "/MenuBar")


window.connect("realize", name_the_menu)
announce_when_mapped(window)
window.show_all()
GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, on_stdin)
Gtk.main()
