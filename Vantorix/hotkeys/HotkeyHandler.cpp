#include "hotkeys/HotkeyHandler.h"

#include "insertion/AppSettings.h"
#include "foundation/FileLog.h"

#include <QPointer>
#include <functional>

namespace {
void log(const QString &line)
{
    verboseLog(QStringLiteral("HotkeyHandler: ") + line);
}
// The Ask-AI key, fixed: Super+Shift+C.
constexpr KeyChord kAskAIHotkey{keymods::super | keymods::shift, 'c'};
} // namespace

HotkeyHandler::HotkeyHandler(HotkeyGrabber &grabber, AppSettings &settings, QObject *parent)
    : QObject(parent), m_grabber(grabber), m_settings(settings)
{}

HotkeyHandler::~HotkeyHandler()
{
    if (m_hotKeyRef)
        m_grabber.unregisterHotKey(*m_hotKeyRef);
    if (m_aiHotKeyRef)
        m_grabber.unregisterHotKey(*m_aiHotKeyRef);
    if (m_eventHandlerRef)
        m_grabber.removeHandler(*m_eventHandlerRef);
}

void HotkeyHandler::setActive(bool active)
{
    if (m_isActive == active)
        return;
    m_isActive = active;
    Q_EMIT isActiveChanged();
}

void HotkeyHandler::startListening()
{
    if (m_isActive)
        return;
    registerHotkey();
    registerAIHotkey();
    setActive(true);
    log(QStringLiteral("Started listening"));
}

void HotkeyHandler::stopListening()
{
    if (m_hotKeyRef)
        m_grabber.unregisterHotKey(*m_hotKeyRef);
    m_hotKeyRef.reset();
    if (m_aiHotKeyRef)
        m_grabber.unregisterHotKey(*m_aiHotKeyRef);
    m_aiHotKeyRef.reset();
    setActive(false);
    log(QStringLiteral("Stopped listening"));
}

void HotkeyHandler::reregisterHotkey()
{
    if (m_hotKeyRef)
        m_grabber.unregisterHotKey(*m_hotKeyRef);
    m_hotKeyRef.reset();
    registerHotkey();
    log(QStringLiteral("Re-registered hotkey"));
}

void HotkeyHandler::installEventHandler()
{
    QPointer<HotkeyHandler> self(this);
    HotkeyGrabber::Ref ref = 0;
    const int status = m_grabber.installHandler(
        {HotKeyEventKind::Pressed},
        [self](const HotKeyEvent &event) {
            if (!self || event.id.signature != kSignature)
                return HotkeyGrabber::kEventNotHandled;
            void (HotkeyHandler::*pressed)() = nullptr;
            if (event.id.id == 1)
                pressed = &HotkeyHandler::hotkeyPressed;
            else if (event.id.id == 2)
                pressed = &HotkeyHandler::aiHotkeyPressed;
            else
                return HotkeyGrabber::kEventNotHandled;
            // Queued on the handler: a deleted handler's press is dropped.
            QMetaObject::invokeMethod(
                self, [h = self.data(), pressed] { std::invoke(pressed, h); }, Qt::QueuedConnection);
            return 0;
        },
        &ref);
    if (status == 0)
        m_eventHandlerRef = ref;
    else
        log(QStringLiteral("Failed to install event handler: %1").arg(status));
}

void HotkeyHandler::registerHotkey()
{
    if (!m_eventHandlerRef)
        installEventHandler();
    const KeyChord key = m_settings.hotkey();
    HotkeyGrabber::Ref ref = 0;
    const int status = m_grabber.registerHotKey(key.keysym, key.modifiers, {kSignature, 1}, &ref);
    if (status == 0) {
        m_hotKeyRef = ref;
        log(QStringLiteral("Successfully registered hotkey (%1)").arg(key.text()));
    } else {
        log(QStringLiteral("Failed to register hotkey: %1").arg(status));
    }
}

void HotkeyHandler::registerAIHotkey()
{
    if (!m_eventHandlerRef)
        installEventHandler();
    HotkeyGrabber::Ref ref = 0;
    const int status = m_grabber.registerHotKey(kAskAIHotkey.keysym, kAskAIHotkey.modifiers, {kSignature, 2}, &ref);
    if (status == 0) {
        m_aiHotKeyRef = ref;
        log(QStringLiteral("Successfully registered AI hotkey (Super+Shift+C)"));
    } else {
        log(QStringLiteral("Failed to register AI hotkey: %1").arg(status));
    }
}

#include "moc_HotkeyHandler.cpp"
