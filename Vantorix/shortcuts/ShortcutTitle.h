#pragma once
// A row title of the voice shortcuts page: runs of text, each with its size,
// weight and whether it is drawn in the primary or the secondary colour.

#include <QList>
#include <QString>

struct ShortcutTitle {
    struct Run {
        QString text;
        double pointSize = 13;
        bool medium = false; // medium weight, else regular
        bool secondary = false; // the secondary colour, else the primary one

        bool operator==(const Run &) const = default;
    };
    QList<Run> runs;

    // The runs' texts one after the other.
    QString plainText() const;
};
