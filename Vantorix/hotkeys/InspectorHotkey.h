#pragma once
// The hover inspector's system-wide key, Super+Shift+I, registered under the
// signature "HVIN" (id 1) while this object lives: it works whichever
// application is in front, as the clipboard panels' keys do. (A Ctrl chord
// would take the key from every application: Ctrl+I is italics in most
// editors.) Presses are signalled on the main thread, never inside the
// dispatch; events of other signatures are passed on.

#include "platform/hotkeys/HotkeyGrabber.h"

#include <QObject>
#include <optional>

class InspectorHotkey : public QObject {
    Q_OBJECT
public:
    static constexpr quint32 kSignature = fourCharCode("HVIN");
    static constexpr KeyChord kChord{keymods::super | keymods::shift, 'i'};
    // "Super+Shift+I", as the tray menu shows it.
    static QString displayText();

    explicit InspectorHotkey(HotkeyGrabber &grabber, QObject *parent = nullptr);
    ~InspectorHotkey() override;

    // Whether the key is held by this program (another client may hold it).
    bool isRegistered() const { return m_hotKeyRef.has_value(); }

Q_SIGNALS:
    void pressed();

private:
    HotkeyGrabber &m_grabber;
    std::optional<HotkeyGrabber::Ref> m_hotKeyRef;
    std::optional<HotkeyGrabber::Ref> m_handlerRef;
};
