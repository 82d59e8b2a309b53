#pragma once
// What another application answers about its exported menus, read with
// bounds, and made into entries. The peer is not trusted: every answer's
// signature is checked before it is read, and the number of items looked
// at, the menu levels, the section nesting, the groups and the lengths of
// titles are bounded, so a peer that answers with a loop or a flood costs a
// bounded amount of work.
//
// Two forms:
//   GMenuModel ("org.gtk.Menus"): menus by (group, menu) id, whose items
//     link to sections (shown in place) and submenus, run through the
//     action groups ("org.gtk.Actions") of the application ("app.") and of
//     the window ("win.");
//   dbusmenu ("com.canonical.dbusmenu"): one layout tree of items by id.

#include "platform/desktop/ExportedMenus.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

#include <optional>

class QDBusArgument;

namespace exportedmenus {

struct Limits {
    // Items looked at in one reading, whatever they turn out to be.
    int maxVisits = 600;
    // Menu levels from the top-level menus down (a top menu is level 1).
    int maxLevels = 4;
    // Sections inside sections.
    int maxSectionNesting = 4;
    // A longer title is not a title: the item is left out.
    int maxTitleChars = 200;
    int maxShortcutChars = 64;
    // Groups of menus asked for, and entries of one item's dictionary read.
    int maxGroups = 32;
    int maxProperties = 32;
    // Actions described by one action group.
    int maxActions = 2000;
    // A bus name or object path named by a window.
    int maxNameChars = 255;
    int maxPathChars = 1024;
};

// A label as shown: the mnemonic's underscore gone ("__" is one "_"),
// control characters as spaces, trimmed.
QString plainLabel(const QString &label);
bool isValidBusName(const QString &name, const Limits &limits = {});
bool isValidObjectPath(const QString &path, const Limits &limits = {});

// --- GMenuModel -------------------------------------------------------------

using GMenuId = QPair<uint, uint>; // (group, menu)

struct GMenuItem {
    QString label;
    QString action; // "app.new", "win.open" …
    QString accel;
    // The parameter the action is activated with; `targetUsable` is false
    // when it is not one plain value.
    QVariant target;
    bool targetUsable = true;
    std::optional<GMenuId> section;
    std::optional<GMenuId> submenu;
};
using GMenuMenus = QHash<GMenuId, QList<GMenuItem>>;

struct GMenuSource {
    QString service;
    qint64 pid = 0;
    QString applicationPath; // "app." actions
    QString windowPath; // "win." actions
    // Whether each action of the group is enabled; an action missing from
    // its group's list cannot be run, and its item is left out.
    QHash<QString, bool> applicationActions;
    QHash<QString, bool> windowActions;
};

// The groups that the menus reachable from (0, 0) link to and that are not
// read yet, in the order they are met; at most limits.maxGroups.
QList<uint> missingGMenuGroups(const GMenuMenus &menus, const Limits &limits = {});
// The entries of menu (0, 0): sections in place, submenus as children.
QList<ExportedMenuEntry> gmenuEntries(const GMenuMenus &menus, const GMenuSource &source, const Limits &limits = {});

// Reads org.gtk.Menus.Start's answer (a(uuaa{sv})) into `menus`; false when
// the argument is of another signature. `budget` counts down the items read.
bool readGMenuStart(const QDBusArgument &reply, GMenuMenus &menus, int &budget, const Limits &limits = {});
// Reads org.gtk.Actions.DescribeAll's answer (a{s(bgav)}): each action's
// enabled flag. None when the argument is of another signature.
std::optional<QHash<QString, bool>> readActionDescriptions(const QDBusArgument &reply, const Limits &limits = {});

// --- dbusmenu ---------------------------------------------------------------

struct DbusmenuNode {
    int id = 0;
    // "label", "enabled", "visible", "type", "children-display" as sent;
    // "shortcut" as one text ("Control+Shift+s").
    QVariantMap properties;
    QList<DbusmenuNode> children;
};

// The entries of the layout's root.
QList<ExportedMenuEntry> dbusmenuEntries(const DbusmenuNode &root, const QString &service, const QString &path,
                                         qint64 pid, const Limits &limits = {});
// Items shown as submenus that hold nothing yet (their application fills
// them when they are about to show), down to the level limit; at most
// limits.maxGroups.
QList<int> unfilledDbusmenuSubmenus(const DbusmenuNode &root, const Limits &limits = {});
// Reads a layout node ((ia{sv}av)); none when the argument is of another
// signature. `budget` counts down the items read; levels below
// limits.maxLevels are not read.
std::optional<DbusmenuNode> readDbusmenuLayout(const QDBusArgument &node, int &budget, const Limits &limits = {});

} // namespace exportedmenus
