#pragma once
// Finds what a page shows past its right edge: a visible widget that reaches
// beyond the width of `root` (a row that a long text widened, a button pushed
// out of a page that scrolls sideways). Each finding reads "<class>/<name> at
// <left>..<right> in <width>", for a test's failure message.

#include <QString>
#include <QStringList>
#include <QWidget>

namespace testsupport {

inline QStringList pastTheRightEdge(const QWidget *root)
{
    QStringList found;
    const auto describe = [](const QWidget *w, int left, int right, int width) {
        return QStringLiteral("%1/%2 at %3..%4 in %5")
            .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
            .arg(left)
            .arg(right)
            .arg(width);
    };
    for (const QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(root) || w->isWindow())
            continue;
        const int left = w->mapTo(root, QPoint(0, 0)).x();
        const int right = left + w->width();
        if (right > root->width())
            found << describe(w, left, right, root->width());
    }
    return found;
}

} // namespace testsupport
