#pragma once
// Finds the texts of a window that are not drawn whole: a wrapped label
// shorter than its lines, a one-line label narrower or lower than its text, a
// label elided although its whole text fits its width, and a label or button
// that its parents cut off (past the window's edge, out of every scroll
// area's reach). Each finding reads "<where>: <text>: <what>", for a test's
// failure message. Only what is visible in the window counts.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace testsupport {

namespace cuttexts {

// The chain of object names (or class names) from the window down to `w`.
inline QString whereIs(const QWidget *w)
{
    QStringList names;
    for (const QWidget *at = w; at && !at->isWindow(); at = at->parentWidget())
        if (!at->objectName().isEmpty())
            names.prepend(at->objectName());
    names.prepend(QString::fromLatin1(w->metaObject()->className()));
    return names.join(QLatin1Char('/'));
}

inline QString shown(const QString &text)
{
    QString flat = text.simplified();
    return QLatin1Char('"') + (flat.size() > 60 ? flat.left(57) + QStringLiteral("...") : flat) + QLatin1Char('"');
}

// The part of `w` that its parents leave visible, in its own coordinates; a
// scroll area's viewport counts as room (the user scrolls to the rest).
inline QRect visiblePart(const QWidget *w)
{
    QRect part = w->rect();
    QPoint offset(0, 0);
    for (const QWidget *child = w, *parent = w->parentWidget(); parent && !child->isWindow();
         child = parent, parent = parent->parentWidget()) {
        offset += child->pos();
        if (qobject_cast<const QAbstractScrollArea *>(parent)
            || (parent->parentWidget() && qobject_cast<const QAbstractScrollArea *>(parent->parentWidget())
                && static_cast<const QAbstractScrollArea *>(parent->parentWidget())->viewport() == parent))
            break;
        part &= parent->rect().translated(-offset);
    }
    return part;
}

// The text a label elides to fit, when it keeps the whole one where a reader
// or a pointer finds it.
inline QString wholeTextOf(const QLabel *label)
{
    for (const QString &candidate : {label->toolTip(), label->accessibleName()})
        if (!candidate.isEmpty() && candidate != label->text())
            return candidate;
    return {};
}

inline bool endsElided(const QString &text)
{
    const QString t = text.trimmed();
    return t.endsWith(QChar(0x2026)) || t.endsWith(QStringLiteral("..."));
}

} // namespace cuttexts

inline QStringList cutTexts(const QWidget *window)
{
    QStringList found;
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (const QWidget *w : widgets) {
        if (!w->isVisibleTo(window) || w->width() <= 0 || w->height() <= 0)
            continue;
        // Hidden behind a window of its own (a menu, a pop-up list) or inside a
        // widget that another window owns.
        if (w->window() != window)
            continue;
        const QString where = cuttexts::whereIs(w);
        if (const auto *label = qobject_cast<const QLabel *>(w)) {
            const QString text = label->text();
            if (text.trimmed().isEmpty() || !label->pixmap().isNull())
                continue;
            const QString what = where + QStringLiteral(": ") + cuttexts::shown(text) + QStringLiteral(": ");
            if (label->wordWrap()) {
                const int needed = label->heightForWidth(label->width());
                if (needed > label->height() + 1)
                    found << what
                                 + QStringLiteral("its lines need %1 px, it has %2 (at %3 px wide)")
                                       .arg(needed)
                                       .arg(label->height())
                                       .arg(label->width());
            } else {
                const QSize hint = label->sizeHint();
                if (hint.width() > label->width() + 1)
                    found << what
                                 + QStringLiteral("its text needs %1 px, it has %2")
                                       .arg(hint.width())
                                       .arg(label->width());
                else if (hint.height() > label->height() + 1)
                    found << what
                                 + QStringLiteral("its line needs %1 px of height, it has %2")
                                       .arg(hint.height())
                                       .arg(label->height());
            }
            const QString whole = cuttexts::wholeTextOf(label);
            if (cuttexts::endsElided(text) && !whole.isEmpty() && !label->wordWrap()) {
                const QString kept = text.trimmed().chopped(text.trimmed().endsWith(QChar(0x2026)) ? 1 : 3);
                const QString flat = QString(whole).replace(QLatin1Char('\n'), QLatin1Char(' '));
                const QRect box = label->contentsRect();
                if (flat.startsWith(kept.trimmed())
                    && QFontMetrics(label->font()).horizontalAdvance(flat) <= box.width() - 2 * label->margin())
                    found << what
                                 + QStringLiteral("elided although its whole text fits its %1 px").arg(box.width());
            }
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(w)) {
            if (button->text().trimmed().isEmpty())
                continue;
        } else {
            continue;
        }
        const QRect part = cuttexts::visiblePart(w);
        if (part != w->rect())
            found << where + QStringLiteral(": ")
                         + cuttexts::shown(qobject_cast<const QLabel *>(w) ? static_cast<const QLabel *>(w)->text()
                                                                            : static_cast<const QAbstractButton *>(w)->text())
                         + QStringLiteral(": its parents show %1 of its %2 px wide, %3 of %4 px high, out of reach")
                               .arg(part.width())
                               .arg(w->width())
                               .arg(part.height())
                               .arg(w->height());
    }
    return found;
}

} // namespace testsupport
