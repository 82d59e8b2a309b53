#include "platform/memory/MemoryScreenProvider.h"

MemoryScreenProvider::MemoryScreenProvider()
{
    m_screens = {plainScreen(QStringLiteral("Memory Screen"), QRectF(0, 0, 1440, 900), 0)};
    m_main = 0;
    m_pointer = QPointF(720, 450);
}

ScreenSpace MemoryScreenProvider::space() const
{
    // The primary screen's y-down origin is its top edge at 0.
    return ScreenSpace{m_screens.isEmpty() ? 0.0 : m_screens.first().frame.height()};
}

ScreenInfo MemoryScreenProvider::plainScreen(const QString &name, QRectF frame, double menuBar)
{
    ScreenInfo s;
    s.name = name;
    s.frame = frame;
    s.visibleFrame = QRectF(frame.x(), frame.y(), frame.width(), frame.height() - menuBar);
    return s;
}

ScreenInfo MemoryScreenProvider::notchedScreen(const QString &name, QRectF frame, double notchWidth, double notchHeight)
{
    ScreenInfo s = plainScreen(name, frame, notchHeight);
    s.safeAreaTop = notchHeight;
    const double side = (frame.width() - notchWidth) / 2.0;
    s.auxiliaryTopLeft = QRectF(frame.x(), frame.bottom() - notchHeight, side, notchHeight);
    s.auxiliaryTopRight = QRectF(frame.x() + side + notchWidth, frame.bottom() - notchHeight, side, notchHeight);
    return s;
}
