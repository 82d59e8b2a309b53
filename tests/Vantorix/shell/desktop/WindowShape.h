#pragma once
// A window's bounding shape as the X server holds it (what of the window
// shows), for checks that a rounded surface shows only what it draws.

#include <QRegion>
#include <QString>

namespace desktop {

// The shape in the window's own coordinates (its whole rectangle when it is
// not shaped); empty when the window could not be asked.
QRegion boundingShape(const QString &windowId);

} // namespace desktop
