#pragma once
// What the hover inspector found under the pointer: the element that the
// accessibility tree of the window's owner reports there (its role, texts,
// states, frame, attributes and actions), or, where the tree gives no
// element, the window alone with the role "AXUnknown" and the window's frame.

#include "screencontext/WindowChromeInfo.h"

#include <QList>
#include <QMetaType>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

struct HoveredElementInfo {
    QString appName = QStringLiteral("Unknown");
    std::optional<QString> appBundleID; // the application's desktop id
    qint64 pid = 0;
    QString role = QStringLiteral("AXUnknown");
    std::optional<QString> subrole;
    std::optional<QString> title;
    std::optional<QString> value; // never a password field's
    std::optional<QString> description;
    std::optional<QString> help;
    std::optional<QString> identifier;
    std::optional<QString> roleDescription;
    std::optional<QString> placeholder;
    std::optional<QString> url;
    std::optional<bool> enabled;
    std::optional<bool> focused;
    std::optional<bool> selected;
    QRectF axFrame;
    int childrenCount = 0;
    std::optional<QString> parentRole;
    QList<std::pair<QString, QString>> allAttributes; // name, value as shown
    QStringList actions;
    QPointF mouseLocation;
    std::optional<QString> windowTitle;
    std::optional<WindowChromeInfo> windowChrome;
    bool operator==(const HoveredElementInfo &) const = default;
};
Q_DECLARE_METATYPE(HoveredElementInfo)
