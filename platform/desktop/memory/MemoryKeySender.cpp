#include "platform/desktop/memory/MemoryKeySender.h"

#include "platform/desktop/memory/SimulatedDesktop.h"

#include <optional>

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
    case Key::Copy:
        m_desktop.pressKey(QStringLiteral("ctrl+c"));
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

qsizetype MemoryKeySender::typeWhile(const QString &text, const std::function<bool()> &mayPress)
{
    for (const QChar c : text)
        if (m_desktop.untypeable.contains(c))
            return 0;
    // Each key reaches the application in front when it is pressed; the
    // keys in a row that reach one application arrive as one text.
    qsizetype typed = 0;
    qsizetype chunkStart = 0;
    std::optional<qint64> chunkPid;
    auto flush = [&] {
        if (chunkPid && typed > chunkStart)
            m_desktop.typeText(text.mid(chunkStart, typed - chunkStart), *chunkPid);
        chunkStart = typed;
    };
    while (typed < text.size() && mayPress()) {
        const std::optional<RunningApplication> front = m_desktop.applications().frontmost();
        const qint64 pid = front ? front->pid : 0;
        if (chunkPid != pid) {
            flush();
            chunkPid = pid;
        }
        typed += text.at(typed).isHighSurrogate() && typed + 1 < text.size() ? 2 : 1;
    }
    flush();
    return typed;
}
