#pragma once
// What the hover inspector found under the pointer: the element that the
// accessibility tree of the window's owner reports there (its role, texts,
// frame and neighbours), or, where the tree gives no element, the window
// alone with the role "AXUnknown" and the window's frame.

#include "screencontext/WindowChromeInfo.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>

struct HoveredElementInfo {
    QString appName = QStringLiteral("Unknown");
    qint64 pid = 0;
    QString role = QStringLiteral("AXUnknown");
    std::optional<QString> title;
    std::optional<QString> value; // never a password field's
    std::optional<QString> description;
    std::optional<QString> roleDescription;
    int childrenCount = 0;
    std::optional<QString> parentRole;
    QRectF axFrame;
    QPointF mouseLocation;
    std::optional<QString> windowTitle;
    std::optional<WindowChromeInfo> windowChrome;
    bool operator==(const HoveredElementInfo &) const = default;
};
