#include "floatingbar/NotchGeometry.h"

#include <QStringList>

namespace {
bool containsPoint(const QRectF &r, QPointF p)
{
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}
} // namespace

std::optional<NotchGeometry> NotchGeometry::forScreen(const ScreenInfo &screen)
{
    if (!(screen.safeAreaTop > 0))
        return std::nullopt;
    if (!screen.auxiliaryTopLeft || !screen.auxiliaryTopRight)
        return std::nullopt;
    const double width = screen.frame.width() - screen.auxiliaryTopLeft->width() - screen.auxiliaryTopRight->width();
    if (!(width > 60))
        return std::nullopt;
    return NotchGeometry{screen.frame, width, screen.safeAreaTop};
}

std::optional<NotchGeometry> NotchGeometry::current(const ScreenProvider &screens)
{
    if (const auto main = screens.mainScreen())
        if (auto g = forScreen(*main))
            return g;
    const QPointF p = screens.pointer();
    for (const ScreenInfo &s : screens.screens())
        if (containsPoint(s.frame, p))
            return forScreen(s);
    return std::nullopt;
}

QString NotchGeometry::describe(const ScreenProvider &screens, const ScreenInfo &screen, QPointF mouse)
{
    QStringList tags;
    if (const auto main = screens.mainScreen(); main && *main == screen)
        tags << QStringLiteral("keyboard");
    if (containsPoint(screen.frame, mouse))
        tags << QStringLiteral("pointer");
    if (forScreen(screen))
        tags << QStringLiteral("notch");
    return screen.name + QStringLiteral(" [") + tags.join(QStringLiteral(", ")) + QStringLiteral("]");
}

QString NotchGeometry::describeScreens(const ScreenProvider &screens)
{
    const QPointF mouse = screens.pointer();
    QStringList parts;
    for (const ScreenInfo &s : screens.screens())
        parts << describe(screens, s, mouse);
    return parts.join(QStringLiteral("; "));
}
