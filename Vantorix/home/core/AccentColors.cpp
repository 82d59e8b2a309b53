#include "home/core/AccentColors.h"

#include <QGuiApplication>
#include <QPalette>

Appearance currentAppearance()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return Appearance::Light;
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128 ? Appearance::Dark : Appearance::Light;
}

QColor appearanceColor(const QColor &dark, const QColor &light, Appearance appearance)
{
    return appearance == Appearance::Dark ? dark : light;
}

QColor accentBlue(Appearance appearance)
{
    return appearanceColor(QColor::fromRgbF(0.357f, 0.608f, 1.0f), QColor::fromRgbF(0.14f, 0.45f, 0.95f), appearance);
}

QColor accentBlueWash(Appearance appearance)
{
    return appearanceColor(QColor::fromRgbF(0.357f, 0.608f, 1.0f, 0.16f), QColor::fromRgbF(0.14f, 0.45f, 0.95f, 0.12f),
                           appearance);
}

namespace palette {

QColor accentBlue()
{
    static const QColor c = QColor::fromRgbF(0.14f, 0.45f, 0.95f);
    return c;
}

QColor skyCyan()
{
    static const QColor c = QColor::fromRgbF(0.3f, 0.85f, 1.0f);
    return c;
}

QColor deepNavy()
{
    static const QColor c = QColor::fromRgbF(0.08f, 0.16f, 0.45f);
    return c;
}

QColor paleBlue()
{
    static const QColor c = QColor::fromRgbF(0.7f, 0.85f, 1.0f);
    return c;
}

QColor adaptiveBlue(Appearance appearance)
{
    static const QColor dark = QColor::fromRgbF(0.357f, 0.608f, 1.0f);
    return appearanceColor(dark, accentBlue(), appearance);
}

QColor adaptiveBlueWash(Appearance appearance)
{
    static const QColor dark = QColor::fromRgbF(0.357f, 0.608f, 1.0f, 0.16f);
    static const QColor light = QColor::fromRgbF(0.14f, 0.45f, 0.95f, 0.12f);
    return appearanceColor(dark, light, appearance);
}

QColor adaptiveAmber(Appearance appearance)
{
    static const QColor dark = QColor::fromRgbF(1.0f, 0.761f, 0.102f);
    static const QColor light = QColor::fromRgbF(0.91f, 0.643f, 0.0f);
    return appearanceColor(dark, light, appearance);
}

} // namespace palette
