#pragma once
// The clipboard panels' system-wide keys: the clipboard history key
// (AppSettings' hotkey, Super+Shift+V unless changed) and the fixed Ask-AI
// key Super+Shift+C, registered under the
// signature "FNIK" (ids 1 and 2). Presses are signalled on the main thread,
// never inside the dispatch; events of other signatures are passed on.

#include "platform/hotkeys/HotkeyGrabber.h"

#include <QObject>
#include <optional>

class AppSettings;

class HotkeyHandler : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive NOTIFY isActiveChanged)
public:
    static constexpr quint32 kSignature = fourCharCode("FNIK");

    HotkeyHandler(HotkeyGrabber &grabber, AppSettings &settings, QObject *parent = nullptr);
    ~HotkeyHandler() override;

    bool isActive() const { return m_isActive; }

    void startListening();
    void stopListening();
    // Registers the history key again from the settings (whatever isActive says).
    void reregisterHotkey();

    bool hasHotKey() const { return m_hotKeyRef.has_value(); }
    bool hasAIHotKey() const { return m_aiHotKeyRef.has_value(); }

Q_SIGNALS:
    void isActiveChanged();
    // The clipboard history key was pressed.
    void hotkeyPressed();
    // The Ask-AI key was pressed.
    void aiHotkeyPressed();

private:
    void registerHotkey();
    void registerAIHotkey();
    void installEventHandler();
    void setActive(bool active);

    HotkeyGrabber &m_grabber;
    AppSettings &m_settings;
    bool m_isActive = false;
    std::optional<HotkeyGrabber::Ref> m_hotKeyRef;
    std::optional<HotkeyGrabber::Ref> m_aiHotKeyRef;
    std::optional<HotkeyGrabber::Ref> m_eventHandlerRef;
};
