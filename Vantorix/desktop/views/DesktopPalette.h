#pragma once
// The desktop window's shared colours, light and dark; the dark value applies
// when the widget's palette has a dark window colour.

#include <QColor>

class QWidget;

namespace desktoppalette {

bool isDark(const QWidget *widget);
QColor sidebarBackground(const QWidget *widget);
QColor hairline(const QWidget *widget);
QColor accentBlue();
QColor adaptiveAccentBlue(const QWidget *widget);
QColor chatAmber(const QWidget *widget);
// The label colour at an opacity.
QColor primary(const QWidget *widget, double opacity = 1.0);
QColor secondary(const QWidget *widget);

} // namespace desktoppalette
