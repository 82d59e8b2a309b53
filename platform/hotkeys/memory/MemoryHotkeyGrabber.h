#pragma once
// System-wide keys in memory, for tests and headless runs: a registry of the
// registered combinations, combinations another client holds, simulated
// presses and releases of registered combinations, and modifier-flag and
// key-down events at times of the injected clock. The session's combined
// modifier state and the physical keyboards' state are kept apart, so a
// test can show a modifier that only a synthetic source holds.

#include "platform/hotkeys/HotkeyGrabber.h"

#include <QSet>
#include <optional>

class Clock;

class MemoryHotkeyGrabber : public HotkeyGrabber {
    Q_OBJECT
public:
    explicit MemoryHotkeyGrabber(Clock &clock, QObject *parent = nullptr);

    struct Registration {
        Ref ref = 0;
        quint32 keysym = 0;
        quint32 modifiers = 0;
        HotKeyID id;
    };

    int registerHotKey(quint32 keysym, quint32 modifiers, HotKeyID id, Ref *ref) override;
    void unregisterHotKey(Ref ref) override;
    quint64 combinedStateFlags() override { return m_combined; }
    quint64 hardwareStateFlags() override { return m_hardware; }
    double uptime() const override;

    QList<Registration> registrations() const { return m_registrations; }
    bool isRegistered(quint32 keysym, quint32 modifiers) const;
    // Another client holds the combination: registering it answers kHotKeyExists.
    void holdElsewhere(quint32 keysym, quint32 modifiers);
    // The other client gave the combination up.
    void releaseElsewhere(quint32 keysym, quint32 modifiers);

    // A press or release of a combination; the status of the handler that
    // took it, or kEventNotHandled when nothing is registered for it.
    int pressHotKey(quint32 keysym, quint32 modifiers, std::optional<double> at = std::nullopt);
    int releaseHotKey(quint32 keysym, quint32 modifiers, std::optional<double> at = std::nullopt);

    // The modifier keys change to `flags` (at the clock's time unless given).
    // The combined state follows; the physical state too unless `synthetic`.
    void changeFlags(quint64 flags, std::optional<double> at = std::nullopt, bool synthetic = false);
    void pressKey(quint32 keysym, quint64 flags = 0, bool isRepeat = false, std::optional<double> at = std::nullopt);

    // State without an event (a release the system never reported).
    void setCombinedState(quint64 flags) { m_combined = flags; }
    void setHardwareState(quint64 flags) { m_hardware = flags; }
    void setState(quint64 flags) { m_combined = m_hardware = flags; }
    void changeSpace() { Q_EMIT activeSpaceChanged(); }

protected:
    std::optional<HotKeyID> registeredHotKey(quint32 keysym, quint32 modifiers) const override;

private:
    std::optional<Registration> findRegistration(quint32 keysym, quint32 modifiers) const;

    Clock &m_clock;
    QList<Registration> m_registrations;
    QSet<quint64> m_heldElsewhere;
    quint64 m_combined = 0;
    quint64 m_hardware = 0;
};
