#pragma once
// The visible text of one application, as the last capture found it: its
// name (also the record's id), the titles of its windows on screen, and the
// text read through the accessibility service or recognised in a frame.

#include <QString>

struct WindowContext {
    QString id;
    QString appName;
    QString windowTitle;
    QString text;
    bool operator==(const WindowContext &) const = default;
};
