#pragma once
// One command of an application's menu bar, as read through the
// accessibility layer or from the menus the application exports over the
// session bus: its path ("File › New Note"), its keyboard shortcut and what
// carries it out (the element to press, or the exported command).

#include "platform/desktop/AccessibleTree.h"
#include "platform/desktop/ExportedMenus.h"

#include <QString>
#include <QStringList>

struct AppMenuAction {
    // The titles from the menu bar's item down to the command.
    QStringList titles;
    // The titles joined with " › ": the command's identity.
    QString path;
    // The keyboard shortcut shown beside the command ("Ctrl+Shift+S"); empty when none.
    QString shortcut;
    // The command's element in the application's tree; pressing acts on it.
    NodeRef element;
    // Whether the command was enabled when read (every listed command is).
    bool enabled = true;
    // For a command read from an exported menu: what activates it (the
    // element is then empty).
    ExportedMenuTarget exported;

    bool operator==(const AppMenuAction &) const = default;
};
