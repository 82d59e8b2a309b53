#include "platform/memory/MemoryPasteboard.h"

#include "platform/memory/SimulatedDesktop.h"

void MemoryPasteboard::writeTypedText(const QString &text, bool concealed)
{
    m_desktop.writeClipboard({text, true, concealed});
}

std::optional<QString> MemoryPasteboard::plainText() const { return m_desktop.clipboardText(); }
