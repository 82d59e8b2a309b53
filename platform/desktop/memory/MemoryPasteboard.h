#pragma once
#include "platform/desktop/Pasteboard.h"

class SimulatedDesktop;

// The clipboard of a SimulatedDesktop.
class MemoryPasteboard : public Pasteboard {
public:
    explicit MemoryPasteboard(SimulatedDesktop &desktop) : m_desktop(desktop) {}
    void writeTypedText(const QString &text, bool concealed = false) override;
    std::optional<QString> plainText() const override;

private:
    SimulatedDesktop &m_desktop;
};
