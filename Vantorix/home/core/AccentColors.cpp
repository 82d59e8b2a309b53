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
