#pragma once
// Lengths as the user sees them: characters (grapheme clusters), not UTF-16 units.

#include <QString>
#include <QTextBoundaryFinder>

inline int characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}
