#pragma once
#include "platform/desktop/KeySender.h"

class SimulatedDesktop;

// Keys pressed on a SimulatedDesktop; they reach its frontmost application.
class MemoryKeySender : public KeySender {
public:
    explicit MemoryKeySender(SimulatedDesktop &desktop) : m_desktop(desktop) {}
    bool isAvailable() const override { return true; }
    bool press(Key key) override;
    bool type(const QString &text) override;

private:
    SimulatedDesktop &m_desktop;
};
