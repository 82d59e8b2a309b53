#pragma once
// Esc taken system-wide while it is active: for a panel that comes up without
// taking the focus from the application in front (so its own key presses go
// there), Esc still closes it. Only Esc without modifiers is grabbed, and only
// while the panel shows; where another client holds Esc the panel keeps its
// close button and nothing else changes.

#include "platform/hotkeys/HotkeyGrabber.h"

#include <QObject>
#include <QPointer>

class EscapeKeyGrab : public QObject {
    Q_OBJECT
public:
    explicit EscapeKeyGrab(HotkeyGrabber &grabber, QObject *parent = nullptr);
    ~EscapeKeyGrab() override;

    // Grabs Esc (true) or lets it go (false); false when the grab was refused.
    bool setActive(bool active);
    bool isActive() const { return m_registration != 0; }

Q_SIGNALS:
    void pressed();

private:
    // The grabber may go before the panel that holds this (the wiring's order).
    QPointer<HotkeyGrabber> m_grabber;
    HotkeyGrabber::Ref m_handler = 0;
    HotkeyGrabber::Ref m_registration = 0;
    quint32 m_id;
};
