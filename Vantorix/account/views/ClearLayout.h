#pragma once
// Empties a layout that is about to be filled again: its widgets are hidden
// at once (they are deleted later) and nested layouts are emptied too.

#include <QLayout>
#include <QWidget>

inline void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        } else if (QLayout *child = item->layout()) {
            clearLayout(child);
        }
        delete item;
    }
}
