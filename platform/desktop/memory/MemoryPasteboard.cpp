#include "platform/desktop/memory/MemoryPasteboard.h"

#include "platform/desktop/memory/SimulatedDesktop.h"

void MemoryPasteboard::writeTypedText(const QString &text, bool concealed)
{
    m_desktop.writeClipboard({text, true, concealed});
}

std::optional<QString> MemoryPasteboard::plainText() const
{
    return m_desktop.clipboardText();
}
