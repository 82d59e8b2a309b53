#pragma once
// The ring that marks the control the keyboard is on. Every control draws it
// through these functions, so it looks the same on rows, buttons and switches;
// `FocusRingOverlay` draws it over controls that do not paint themselves.

#include <QColor>
#include <QRectF>

class QPainter;
class QWidget;

namespace focusring {

// Whether `widget` holds the focus and its window got there by the keyboard
// (Tab, Backtab, a shortcut) since the last press of the mouse in it (the
// window's `FocusRingOverlay` keeps that mark).
bool shows(const QWidget *widget);
// The ring's colour on `widget`'s palette.
QColor colour(const QWidget *widget);
// Draws the ring just inside `rect`, with corners of `radius`.
void paint(QPainter &p, const QWidget *widget, const QRectF &rect, double radius);
// The corner radius a control asks the overlay for (its "focusRingRadius"
// property), else a button's.
double radiusOf(const QWidget *widget);

} // namespace focusring
