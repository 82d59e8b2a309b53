#pragma once
// What the hover inspector found under the pointer. On this desktop the
// inspector reads the window under the pointer from the window list; the
// element's own accessibility attributes are not read, so its role is
// "AXUnknown" and its frame the window's.

#include "screencontext/WindowChromeInfo.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>

struct HoveredElementInfo {
    QString appName = QStringLiteral("Unknown");
    qint64 pid = 0;
    QString role = QStringLiteral("AXUnknown");
    QRectF axFrame;
    QPointF mouseLocation;
    std::optional<QString> windowTitle;
    std::optional<WindowChromeInfo> windowChrome;
    bool operator==(const HoveredElementInfo &) const = default;
};
