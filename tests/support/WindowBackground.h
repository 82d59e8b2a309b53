#pragma once
// A point on a window's background, where a press lands on no control: no
// button, text field, slider, scroll area, spin or combo box under it or
// above it among its parents. In the window's coordinates; none when every
// point tried is on a control.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <optional>

namespace testsupport {

// Whether a press at the point (window coordinates) lands on a control.
inline bool isOnControl(QWidget *window, QPoint point)
{
    for (QWidget *w = window->childAt(point); w && w != window; w = w->parentWidget())
        if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractScrollArea *>(w)
            || qobject_cast<QAbstractSlider *>(w) || qobject_cast<QAbstractSpinBox *>(w)
            || qobject_cast<QComboBox *>(w))
            return true;
    return false;
}

inline std::optional<QPoint> backgroundPoint(QWidget *window)
{
    for (int y = 40; y < window->height() - 40; y += 23)
        for (int x = 40; x < window->width() - 40; x += 31)
            if (!isOnControl(window, QPoint(x, y)))
                return QPoint(x, y);
    return std::nullopt;
}

// The centre of the first visible button, in the window's coordinates.
inline std::optional<QPoint> buttonPoint(QWidget *window)
{
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
        if (b->isVisible() && b->width() > 10)
            return b->mapTo(window, b->rect().center());
    return std::nullopt;
}

} // namespace testsupport
