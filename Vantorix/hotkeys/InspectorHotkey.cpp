#include "hotkeys/InspectorHotkey.h"

#include "foundation/FileLog.h"

#include "platform/KeyNames.h"

#include <QPointer>

QString InspectorHotkey::displayText()
{
    return keynames::chord({keynames::super(), keynames::shift(), QStringLiteral("I")});
}

InspectorHotkey::InspectorHotkey(HotkeyGrabber &grabber, QObject *parent) : QObject(parent), m_grabber(grabber)
{
    QPointer<InspectorHotkey> self(this);
    HotkeyGrabber::Ref handler = 0;
    const int installed = m_grabber.installHandler(
        {HotKeyEventKind::Pressed},
        [self](const HotKeyEvent &event) {
            if (!self || event.id.signature != kSignature || event.id.id != 1)
                return HotkeyGrabber::kEventNotHandled;
            // Queued on this object: a press after it is gone is dropped.
            QMetaObject::invokeMethod(
                self, [h = self.data()] { Q_EMIT h->pressed(); }, Qt::QueuedConnection);
            return 0;
        },
        &handler);
    if (installed != 0) {
        verboseLog(QStringLiteral("[InspectorHotkey] Failed to install the event handler: %1").arg(installed));
        return;
    }
    m_handlerRef = handler;
    HotkeyGrabber::Ref ref = 0;
    const int status = m_grabber.registerHotKey(kChord.keysym, kChord.modifiers, {kSignature, 1}, &ref);
    if (status == 0) {
        m_hotKeyRef = ref;
        verboseLog(QStringLiteral("[InspectorHotkey] Registered %1").arg(displayText()));
    } else {
        const QString why = status == HotkeyGrabber::kHotKeyExists ? QStringLiteral("another program holds it")
            : status == HotkeyGrabber::kNotAvailable               ? QStringLiteral("no system-wide keys here")
                                                                   : QStringLiteral("the keyboard has no such key");
        verboseLog(QStringLiteral("[InspectorHotkey] %1 is not available (%2): the tray's item still opens the "
                                  "inspector")
                       .arg(displayText(), why));
    }
}

InspectorHotkey::~InspectorHotkey()
{
    if (m_hotKeyRef)
        m_grabber.unregisterHotKey(*m_hotKeyRef);
    if (m_handlerRef)
        m_grabber.removeHandler(*m_handlerRef);
}

#include "moc_InspectorHotkey.cpp"
