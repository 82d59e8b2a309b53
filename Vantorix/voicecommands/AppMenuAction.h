#pragma once
// One command of an application's menu bar, as read through the
// accessibility layer: its path ("File › New Note") and what presses it.

#include <QString>
#include <QStringList>

struct AppMenuAction {
    // The titles from the menu bar's item down to the command.
    QStringList titles;
    // The titles joined with " › ".
    QString path;
    // The keyboard shortcut shown beside the command ("Ctrl+N"); empty when none.
    QString shortcut;
    // The reader's handle of the element (its accessible path), for the press.
    QString handle;

    bool operator==(const AppMenuAction &) const = default;
};
