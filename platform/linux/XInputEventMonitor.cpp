#include "platform/linux/XInputEventMonitor.h"

#include "platform/Clock.h"

#include <QSocketNotifier>
#include <QString>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

XInputEventMonitor::XInputEventMonitor(const QByteArray &displayName)
{
    if (displayName.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    Display *d = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!d)
        return;
    int event, error;
    int major = 2, minor = 1;
    if (!XQueryExtension(d, "XInputExtension", &m_opcode, &event, &error) || XIQueryVersion(d, &major, &minor) != Success) {
        XCloseDisplay(d);
        return;
    }
    int count = 0;
    if (XIDeviceInfo *devices = XIQueryDevice(d, XIAllDevices, &count)) {
        for (int i = 0; i < count; ++i)
            if (QString::fromLatin1(devices[i].name).contains(QLatin1String("XTEST"), Qt::CaseInsensitive))
                m_xtestDevices.insert(devices[i].deviceid);
        XIFreeDeviceInfo(devices);
    }
    m_display = d;
    m_notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(d), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { read(); });
}

XInputEventMonitor::~XInputEventMonitor()
{
    m_notifier.reset();
    if (m_display)
        XCloseDisplay(m_display);
}

void XInputEventMonitor::select(bool on)
{
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (on) {
        XISetMask(bits, XI_RawKeyPress);
        XISetMask(bits, XI_RawButtonPress);
    }
    XIEventMask mask;
    mask.deviceid = XIAllDevices;
    mask.mask_len = sizeof bits;
    mask.mask = bits;
    XISelectEvents(m_display, DefaultRootWindow(m_display), &mask, 1);
    XFlush(m_display);
}

bool XInputEventMonitor::start(Handler handler)
{
    if (!m_display)
        return false;
    m_handler = std::move(handler);
    select(true);
    return true;
}

void XInputEventMonitor::stop()
{
    if (!m_display)
        return;
    m_handler = nullptr;
    select(false);
}

void XInputEventMonitor::read()
{
    while (XPending(m_display)) {
        XEvent ev;
        XNextEvent(m_display, &ev);
        XGenericEventCookie *cookie = &ev.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != m_opcode || !XGetEventData(m_display, cookie))
            continue;
        const auto *raw = static_cast<const XIRawEvent *>(cookie->data);
        InputEvent e;
        e.timeMs = Clock::shared().monotonicMs();
        e.synthetic = m_xtestDevices.contains(raw->sourceid);
        bool deliver = true;
        if (cookie->evtype == XI_RawKeyPress) {
            e.kind = InputEvent::Kind::KeyDown;
            const KeySym sym = XkbKeycodeToKeysym(m_display, KeyCode(raw->detail), 0, 0);
            e.key = sym == XK_Return ? InputEvent::Key::Return
                    : sym == XK_KP_Enter ? InputEvent::Key::KeypadEnter
                                         : InputEvent::Key::Other;
            e.autoRepeat = raw->flags & XIKeyRepeat;
            XkbStateRec state;
            if (XkbGetState(m_display, XkbUseCoreKbd, &state) == Success)
                e.modified = state.mods & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask);
        } else {
            e.kind = InputEvent::Kind::MouseDown;
            deliver = raw->detail == 1 || raw->detail == 3;   // left and right; not the wheel
        }
        XFreeEventData(m_display, cookie);
        if (deliver && m_handler) {
            Handler h = m_handler;
            h(e);
        }
    }
}
