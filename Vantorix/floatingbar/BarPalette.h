#pragma once
// The colours the bar, the island and the cards share.

#include <QColor>

namespace barpalette {

inline QColor brandBlue()
{
    return QColor::fromRgbF(0.14f, 0.45f, 0.95f);
}
inline QColor translateCyan()
{
    return QColor::fromRgbF(0.3f, 0.85f, 1.0f);
}
// The surfaces are drawn in the dark appearance.
inline QColor chatAmber()
{
    return QColor::fromRgbF(1.0f, 0.761f, 0.102f);
}
inline QColor accentBlue()
{
    return QColor::fromRgbF(0.357f, 0.608f, 1.0f);
}
inline QColor pillAmber()
{
    return QColor::fromRgbF(1.0f, 0.76f, 0.32f);
}
inline QColor barBaseColor()
{
    return QColor::fromRgbF(0.11f, 0.14f, 0.22f, 0.6f);
}

} // namespace barpalette
