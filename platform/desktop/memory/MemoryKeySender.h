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
    // The guard is asked before each character; the part typed reaches the
    // frontmost application as one text.
    qsizetype typeWhile(const QString &text, const std::function<bool()> &mayPress) override;
    bool modifierHeld() const override { return modifierDown; }
    bool modifierDown = false; // a test holds a modifier down

private:
    SimulatedDesktop &m_desktop;
};
