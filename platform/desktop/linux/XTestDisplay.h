#pragma once
// A connection of our own to the X server for synthetic input: opened only
// when a display is named (or DISPLAY is set) and the server has the XTest
// extension; none otherwise.

#include <QByteArray>
#include <QtGlobal>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace xtestdisplay {

inline Display *open(const QByteArray &displayName)
{
    if (displayName.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
        return nullptr;
    Display *d = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!d)
        return nullptr;
    int event, error, major, minor;
    if (!XTestQueryExtension(d, &event, &error, &major, &minor)) {
        XCloseDisplay(d);
        return nullptr;
    }
    return d;
}

} // namespace xtestdisplay
