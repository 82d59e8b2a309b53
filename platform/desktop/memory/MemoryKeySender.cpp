#include "platform/desktop/memory/MemoryKeySender.h"

#include "platform/desktop/memory/SimulatedDesktop.h"

bool MemoryKeySender::press(Key key)
{
    switch (key) {
    case Key::Paste:
        m_desktop.pressKey(QStringLiteral("ctrl+v"));
        break;
    case Key::TerminalPaste:
        m_desktop.pressKey(QStringLiteral("ctrl+shift+v"));
        break;
    case Key::Return:
        m_desktop.pressKey(QStringLiteral("return"));
        break;
    case Key::Tab:
        m_desktop.pressKey(QStringLiteral("tab"));
        break;
    }
    return true;
}

bool MemoryKeySender::type(const QString &text)
{
    for (const QChar c : text)
        if (m_desktop.untypeable.contains(c))
            return false;
    m_desktop.typeText(text);
    return true;
}
