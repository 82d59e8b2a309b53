#pragma once
// Finds the texts of a window that are not drawn whole: a character no font
// of the desktop has (an empty box in its place), a wrapped label
// shorter than its lines, a one-line label narrower or lower than its text, a
// label elided although its whole text fits its width, and a label or button
// that its parents cut off (past the window's edge, out of every scroll
// area's reach), and a widget that paints its own line of text (a
// "paintedText" property) or a picker narrower than its line. Each finding reads "<where>: <text>: <what>", for a test's
// failure message. Only what is visible in the window counts.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QFontMetrics>
#include <QHash>
#include <QGlyphRun>
#include <QLabel>
#include <QStringList>
#include <QTextLayout>
#include <QVariant>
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
        if (qobject_cast<const QAbstractScrollArea *>(parent))
            break;
        const auto *area = parent->parentWidget() ? qobject_cast<const QAbstractScrollArea *>(parent->parentWidget())
                                                  : nullptr;
        if (area && area->viewport() == parent) {
            // Room in a direction the area scrolls in; none where its bar is always off.
            const QRect viewport = parent->rect().translated(-offset);
            if (area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
                part &= QRect(viewport.left(), part.top(), viewport.width(), part.height());
            if (area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
                part &= QRect(part.left(), viewport.top(), part.width(), viewport.height());
            break;
        }
        part &= parent->rect().translated(-offset);
    }
    return part;
}

// The text a label elides to fit, when it keeps the whole one where a reader
// or a pointer finds it.
inline QString wholeTextOf(const QLabel *label)
{
    const QString kept = QString(label->text()).remove(QChar(0x2026)).remove(QStringLiteral("...")).simplified();
    const QWidget *at = label;
    for (int level = 0; at && level < 3; ++level, at = at->parentWidget())
        for (const QString &candidate : {at->toolTip(), at->accessibleName()})
            if (!candidate.isEmpty() && candidate != label->text() && candidate.simplified().startsWith(kept))
                return candidate;
    return {};
}

// The characters of `text` that no font of this desktop draws in `font`
// (Qt's fallback included): they would show as an empty box.
inline QString missingGlyphs(const QString &text, const QFont &font)
{
    // Each character laid out alone (Qt 6.4's glyph runs do not say which
    // character a glyph stands for); the answers kept per font and character.
    static QHash<QString, bool> drawn;
    QString missing;
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x80 || QChar::isSpace(c) || QChar::category(c) == QChar::Other_Format
            || QChar::category(c) == QChar::Mark_NonSpacing || (c >= 0xFE00 && c <= 0xFE0F))
            continue;
        const QString one = QString::fromUcs4(&c, 1);
        const QString key = font.key() + QLatin1Char('|') + one;
        auto found = drawn.constFind(key);
        if (found == drawn.constEnd()) {
            QTextLayout layout(one, font);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            bool has = true;
            for (const QGlyphRun &run : layout.glyphRuns())
                for (const quint32 glyph : run.glyphIndexes())
                    has = has && glyph != 0;
            found = drawn.insert(key, has);
        }
        if (!*found && !missing.contains(one))
            missing += QStringLiteral(" U+%1 %2").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper().arg(one);
    }
    return missing.trimmed();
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
            if (label->textFormat() == Qt::PlainText)
                if (const QString missing = cuttexts::missingGlyphs(text, label->font()); !missing.isEmpty())
                    found << what + QStringLiteral("no font of this desktop draws ") + missing;
            // A label that cuts its own text to its width says what it drew:
            // its text whole, or cut with "…" where the whole does not fit.
            if (const QVariant painted = label->property("shownText"); painted.isValid()) {
                const QString drawn = painted.toString();
                const QString oneLine = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
                const int room = label->contentsRect().width() - 2 * label->margin();
                const bool fits = QFontMetrics(label->font()).horizontalAdvance(oneLine) <= room;
                if (drawn != oneLine && !cuttexts::endsElided(drawn))
                    found << what + QStringLiteral("drawn as %1 in its %2 px").arg(cuttexts::shown(drawn)).arg(room);
                else if (drawn != oneLine && fits)
                    found << what + QStringLiteral("elided although its whole text fits its %1 px").arg(room);
                continue;
            }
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
                            + QStringLiteral("its text needs %1 px, it has %2").arg(hint.width()).arg(label->width());
                else if (hint.height() > label->height() + 1)
                    found << what
                            + QStringLiteral("its line needs %1 px of height, it has %2")
                                  .arg(hint.height())
                                  .arg(label->height());
            }
            const QString whole = cuttexts::wholeTextOf(label);
            if (cuttexts::endsElided(text) && !whole.isEmpty()) {
                // As many lines as the label shows, at its width: does the whole text fit them?
                const QRect box = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                                 -label->margin());
                const QFontMetrics fm(label->font());
                const int lines = label->wordWrap() ? std::max(1, box.height() / fm.lineSpacing())
                                                    : int(text.count(QLatin1Char('\n'))) + 1;
                const QString flat = whole.simplified();
                const int needed = lines == 1
                    ? fm.horizontalAdvance(flat)
                    : fm.boundingRect(QRect(0, 0, box.width(), 100000), Qt::TextWordWrap, flat).height();
                if (lines == 1 ? needed <= box.width() : needed <= lines * fm.lineSpacing())
                    found << what + QStringLiteral("elided although its whole text fits its %1 px").arg(box.width());
            }
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(w)) {
            if (button->text().trimmed().isEmpty())
                continue;
            if (const QString missing = cuttexts::missingGlyphs(button->text(), button->font()); !missing.isEmpty())
                found << where + QStringLiteral(": ") + cuttexts::shown(button->text())
                        + QStringLiteral(": no font of this desktop draws ") + missing;
            // A button that paints its own text says what it painted.
            const QVariant painted = button->property("shownText");
            if (painted.isValid() && painted.toString() != button->text())
                found << where + QStringLiteral(": ") + cuttexts::shown(button->text())
                        + QStringLiteral(": painted as %1 in its %2 px")
                              .arg(cuttexts::shown(painted.toString()))
                              .arg(button->width());
            else if (button->sizeHint().width() > button->width() + 1)
                found << where + QStringLiteral(": ") + cuttexts::shown(button->text())
                        + QStringLiteral(": its text needs %1 px, it has %2")
                              .arg(button->sizeHint().width())
                              .arg(button->width());
        } else if (const auto *combo = qobject_cast<const QComboBox *>(w)) {
            // A picker shows its choice elided where its field is narrower.
            const QString text = combo->currentText();
            if (text.trimmed().isEmpty() || combo->isEditable())
                continue;
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = false;
            option.currentText = text;
            option.currentIcon = combo->itemIcon(combo->currentIndex());
            option.iconSize = combo->iconSize();
            const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                               QStyle::SC_ComboBoxEditField, combo);
            const int room = field.width() - (option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4);
            const int needed = QFontMetrics(combo->font()).horizontalAdvance(text);
            if (needed > room + 1)
                found << where + QStringLiteral(": ") + cuttexts::shown(text)
                        + QStringLiteral(": its choice needs %1 px, it has %2").arg(needed).arg(room);
            continue;
        } else if (const QVariant painted = w->property("paintedText"); painted.isValid()) {
            // A widget that paints its own line of text: its size hint is what the line needs.
            if (w->sizeHint().width() > w->width() + 1)
                found << where + QStringLiteral(": ") + cuttexts::shown(painted.toString())
                        + QStringLiteral(": its text needs %1 px, it has %2")
                              .arg(w->sizeHint().width())
                              .arg(w->width());
        } else {
            continue;
        }
        const QRect part = cuttexts::visiblePart(w);
        if (part != w->rect())
            found << where + QStringLiteral(": ")
                    + cuttexts::shown(qobject_cast<const QLabel *>(w) ? static_cast<const QLabel *>(w)->text()
                                          : qobject_cast<const QAbstractButton *>(w)
                                          ? static_cast<const QAbstractButton *>(w)->text()
                                          : w->property("paintedText").toString())
                    + QStringLiteral(": its parents show %1 of its %2 px wide, %3 of %4 px high, out of reach")
                          .arg(part.width())
                          .arg(w->width())
                          .arg(part.height())
                          .arg(w->height());
    }
    return found;
}

} // namespace testsupport
