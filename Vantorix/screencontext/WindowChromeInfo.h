#pragma once
// The on-screen window under a point, as the window list describes it.

#include <QRectF>
#include <QString>
#include <optional>

struct WindowChromeInfo {
    QString ownerName = QStringLiteral("Unknown");
    qint64 ownerPID = 0;
    quintptr windowNumber = 0;
    int layer = 0;
    std::optional<QString> title;
    QRectF bounds; // the window system's coordinates (y down from the primary screen's top)
    double alpha = 1.0;
    bool operator==(const WindowChromeInfo &) const = default;
};
