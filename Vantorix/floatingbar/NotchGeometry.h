#pragma once
// A screen's camera notch, the screen in use, and the screen descriptions of
// log lines. Frames are in the y-up global space of ScreenProvider.

#include "platform/ScreenProvider.h"

#include <QRectF>
#include <QString>
#include <optional>

struct NotchGeometry {
    QRectF screenFrame;
    double notchWidth = 0;
    double height = 0;
    bool operator==(const NotchGeometry &) const = default;

    // The notch of that screen, or none.
    static std::optional<NotchGeometry> forScreen(const ScreenInfo &screen);
    // The notch of the screen in use: the main screen's, else that of the
    // screen under the pointer; none when neither has one.
    static std::optional<NotchGeometry> current(const ScreenProvider &screens);
    static QString describe(const ScreenProvider &screens, const ScreenInfo &screen, QPointF mouse);
    static QString describeScreens(const ScreenProvider &screens);
};
