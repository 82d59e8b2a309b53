#pragma once
// The fixed colours the desktop pages and their components share.

#include <QColor>
#include <QPalette>

namespace desktoppalette {

inline QColor accent()
{
    return QColor::fromRgbF(0.14f, 0.45f, 0.95f);
}
inline QColor sky()
{
    return QColor::fromRgbF(0.7f, 0.85f, 1.0f);
}
inline QColor cyan()
{
    return QColor::fromRgbF(0.3f, 0.85f, 1.0f);
}
inline QColor navy()
{
    return QColor::fromRgbF(0.08f, 0.16f, 0.45f);
}
inline QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

// Whether the palette is a dark appearance (its window darker than its text).
inline bool isDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightnessF() < palette.color(QPalette::WindowText).lightnessF();
}
inline QColor adaptiveAccent(const QPalette &palette)
{
    return isDark(palette) ? QColor::fromRgbF(0.357f, 0.608f, 1.0f) : accent();
}
inline QColor adaptiveAccentTint(const QPalette &palette)
{
    return withAlpha(adaptiveAccent(palette), isDark(palette) ? 0.16 : 0.12);
}
// The system's primary (text) colour at an opacity.
inline QColor primary(const QPalette &palette, double alpha = 1.0)
{
    return withAlpha(palette.color(QPalette::WindowText), alpha);
}
inline QColor secondary(const QPalette &palette)
{
    return withAlpha(palette.color(QPalette::WindowText), 0.55);
}

} // namespace desktoppalette
