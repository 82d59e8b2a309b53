#pragma once
// The fixed colours the desktop pages and their components share.

#include <QColor>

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

} // namespace desktoppalette
