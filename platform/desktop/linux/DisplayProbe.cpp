#include "platform/desktop/linux/DisplayProbe.h"

#include <QByteArray>

#include <xcb/xcb.h>

namespace displayprobe {

std::optional<QString> missingDisplay()
{
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("Vantorix needs a desktop session: no display is set (DISPLAY). "
                              "Run it in your desktop session, or use --sign-in or --take without one.");
    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    const bool ok = connection && xcb_connection_has_error(connection) == 0;
    if (connection)
        xcb_disconnect(connection);
    if (ok)
        return std::nullopt;
    return QStringLiteral("Vantorix needs a desktop session: the display %1 does not answer.")
        .arg(QString::fromLocal8Bit(display));
}

} // namespace displayprobe
