#include "platform/desktop/linux/XTestConnection.h"

#include "platform/desktop/linux/XTestDisplay.h"

namespace xtestdisplay {

Connection::Connection(QByteArray displayName) : m_displayName(std::move(displayName)) {}

Connection::~Connection()
{
    if (m_display)
        XCloseDisplay(m_display);
}

_XDisplay *Connection::get()
{
    if (!m_opened) {
        m_opened = true;
        m_display = open(m_displayName);
    }
    return m_display;
}

} // namespace xtestdisplay
