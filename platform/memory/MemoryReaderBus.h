#pragma once
// The sibling reader for tests: set whether it runs and its reader's answer.

#include "platform/ReaderBus.h"

class MemoryReaderBus : public ReaderBus {
    Q_OBJECT
public:
    using ReaderBus::ReaderBus;
    bool siblingRunning() const override { return m_running; }
    std::optional<bool> siblingReaderEnabled() const override { return m_enabled; }
    void setSibling(bool running, std::optional<bool> enabled)
    {
        m_running = running;
        m_enabled = enabled;
        Q_EMIT siblingChanged();
    }

private:
    bool m_running = false;
    std::optional<bool> m_enabled;
};
