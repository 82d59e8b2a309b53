#pragma once
// The menus an application exports over the session bus instead of (or as
// well as) drawing them where the accessibility layer can read them: a GTK
// application's menu models ("org.gtk.Menus", run through "org.gtk.Actions"),
// or a menu bar exported as "com.canonical.dbusmenu". The window in front
// names where they are in its X properties.
//
// Implementations: linux/DBusExportedMenus (X properties and QtDBus) and
// NoExportedMenus (no desktop: no window exports anything). Reading and
// activating block for a bounded time: call them on a worker, never on the
// GUI thread. What the other application sends is bounded in size, depth
// and count, and a window that names another process's bus name is ignored.

#include "platform/FrontmostApplication.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// How one command of an exported menu is carried out.
struct ExportedMenuTarget {
    enum class Kind {
        None, // nothing to carry out (a submenu, an item without an action)
        Action, // org.gtk.Actions.Activate on `path`
        Item, // com.canonical.dbusmenu Event "clicked" on `path`
    };
    Kind kind = Kind::None;
    // The bus name the window named, and the process that owned it when read.
    QString service;
    qint64 pid = 0;
    // The action group's object path (Action) or the menu's (Item).
    QString path;
    // Action: the action's name in its group ("new", not "app.new"), and the
    // item's target (one plain value) or nothing.
    QString action;
    QVariantList parameter;
    // Item: the item's id in the menu.
    int itemId = 0;

    bool operator==(const ExportedMenuTarget &) const = default;
};

// One entry of an exported menu, children in menu order.
struct ExportedMenuEntry {
    // As shown, without the mnemonic's underscore.
    QString title;
    // The toolkit's words for the shortcut ("<Primary>n", "Control+Shift+s").
    QString shortcut;
    bool enabled = true;
    ExportedMenuTarget target;
    QList<ExportedMenuEntry> children;
};

class ExportedMenus {
public:
    virtual ~ExportedMenus() = default;

    // The top-level menus that the application's window exports (an
    // application menu first, titled with the application's name, then the
    // menu bar's), or none when its window exports no menu.
    virtual std::optional<QList<ExportedMenuEntry>> read(const RunningApplication &application) = 0;
    // Carries the command out; false when the application refused, has gone,
    // or its bus name now belongs to another process.
    virtual bool activate(const ExportedMenuTarget &target) = 0;
};

class NoExportedMenus : public ExportedMenus {
public:
    std::optional<QList<ExportedMenuEntry>> read(const RunningApplication &) override { return std::nullopt; }
    bool activate(const ExportedMenuTarget &) override { return false; }
};
