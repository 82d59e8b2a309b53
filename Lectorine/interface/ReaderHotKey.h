#pragma once
// The reader's global key, registered with the signature "LCTK" and id 1.
// Each shortcut of the settings grabs these keys: Super+Alt+R, Alt+Escape,
// Ctrl+Alt+R; "off" grabs nothing. A switch releases the old key before
// the new one is registered.

#include "Lectorine/engine/ReaderShortcut.h"

#include <QObject>

#include <functional>

class HotkeyGrabber;

class ReaderHotKey : public QObject {
    Q_OBJECT
public:
    ReaderHotKey(HotkeyGrabber &grabber, std::function<void()> pressed, QObject *parent = nullptr);
    ~ReaderHotKey() override;

    // Registers the shortcut's key (releasing the one held); the grabber's
    // status (0 when held; for "off" 0 and nothing held).
    int apply(ReaderShortcut shortcut);
    void release();
    bool isHeld() const { return m_ref != 0; }

    struct Keys {
        quint32 keysym = 0;
        quint32 modifiers = 0;
    };
    static std::optional<Keys> keysOf(ReaderShortcut shortcut);

private:
    HotkeyGrabber &m_grabber;
    std::function<void()> m_pressed;
    quint64 m_ref = 0;
    quint64 m_handler = 0;
};
