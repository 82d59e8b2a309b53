#include "platform/desktop/linux/XTestPointerClicks.h"

#include "platform/desktop/linux/XTestDisplay.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

bool xtestClickHasProperty(Display *display, Window window, Atom property)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &type, &format,
                                          &count, &after, &data);
    if (data)
        XFree(data);
    return status == Success && type != 0;
}

// The client window at or below `window` (depth first, as window managers
// nest clients in their frames); 0 when none carries WM_STATE.
Window xtestClickClientBelow(Display *display, Window window, Atom wmState, int depth)
{
    if (xtestClickHasProperty(display, window, wmState))
        return window;
    if (depth > 8)
        return 0;
    Window root = 0, parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    // Topmost child first.
    for (int i = int(count) - 1; i >= 0 && !found; --i)
        found = xtestClickClientBelow(display, children[i], wmState, depth + 1);
    if (children)
        XFree(children);
    return found;
}

qint64 xtestClickPidOf(Display *display, Window window)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == 0)
        return 0;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    qint64 pid = 0;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && data && format == 32 && count == 1)
        pid = qint64(*reinterpret_cast<unsigned long *>(data));
    if (data)
        XFree(data);
    return pid;
}

// A window no window manager took in (override-redirect) that covers the
// whole screen, grown by 1 on every side: a screen-wide overlay.
bool xtestClickIsOverlay(Display *display, Window topLevel, Window root)
{
    XWindowAttributes window{}, screen{};
    if (!XGetWindowAttributes(display, topLevel, &window) || !XGetWindowAttributes(display, root, &screen))
        return false;
    return window.override_redirect && window.x - 1 <= 0 && window.y - 1 <= 0
        && window.x + window.width + 1 >= screen.width && window.y + window.height + 1 >= screen.height;
}

} // namespace

XTestPointerClicks::XTestPointerClicks(const QByteArray &displayName) : m_connection(displayName) {}

XTestPointerClicks::~XTestPointerClicks() = default;

bool XTestPointerClicks::isAvailable() const
{
    QMutexLocker lock(&m_mutex);
    return display() != nullptr;
}

std::optional<PointerClicks::UnderPointer> XTestPointerClicks::underPointer() const
{
    QMutexLocker lock(&m_mutex);
    if (!display())
        return std::nullopt;
    const Window root = DefaultRootWindow(display());
    Window rootReturn = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display(), root, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask))
        return std::nullopt; // the pointer is on another screen
    UnderPointer under;
    under.position = QPoint(rootX, rootY);
    under.buttonHeld = mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask);
    if (child != 0) {
        under.overlay = xtestClickIsOverlay(display(), child, root);
        const Atom wmState = XInternAtom(display(), "WM_STATE", True);
        // Without a window manager no window carries WM_STATE: the top-level
        // window itself is the application's.
        const Window found = wmState ? xtestClickClientBelow(display(), child, wmState, 0) : 0;
        const Window client = found ? found : child;
        under.window = client;
        under.pid = client ? xtestClickPidOf(display(), client) : 0;
    }
    return under;
}

bool XTestPointerClicks::clickLeft()
{
    QMutexLocker lock(&m_mutex);
    if (!display())
        return false;
    XTestFakeButtonEvent(display(), 1, True, CurrentTime);
    XTestFakeButtonEvent(display(), 1, False, CurrentTime);
    XFlush(display());
    return true;
}

bool XTestPointerClicks::clickAt(QPoint at, qint64 pid)
{
    QPoint before;
    {
        QMutexLocker lock(&m_mutex);
        if (!display())
            return false;
        Window rootReturn = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        if (!XQueryPointer(display(), DefaultRootWindow(display()), &rootReturn, &child, &rootX, &rootY, &x, &y, &mask))
            return false;
        // Never while the user holds a button (a drag in progress).
        if (mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask))
            return false;
        before = QPoint(rootX, rootY);
        XTestFakeMotionEvent(display(), -1, at.x(), at.y(), CurrentTime);
        XSync(display(), False);
    }
    // Only into the window of the process meant, as it is there right now.
    const std::optional<UnderPointer> under = underPointer();
    const bool ours = under && under->pid == pid && under->position == at;
    QMutexLocker lock(&m_mutex);
    if (ours) {
        XTestFakeButtonEvent(display(), 1, True, CurrentTime);
        XFlush(display());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        XTestFakeButtonEvent(display(), 1, False, CurrentTime);
        XFlush(display());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if ((before - at).manhattanLength() > 1) {
        XTestFakeMotionEvent(display(), -1, before.x(), before.y(), CurrentTime);
        XFlush(display());
    }
    return ours;
}

bool XTestPointerClicks::scrollWheel(int steps, qint64 pid, const QRect &band)
{
    if (steps == 0)
        return false;
    // What is under the pointer right now, where the wheel's events go.
    const std::optional<UnderPointer> under = underPointer();
    if (!under || !mayScroll(*under, pid, band))
        return false;
    QMutexLocker lock(&m_mutex);
    if (!display())
        return false;
    // Buttons 4 and 5 are the wheel's steps up and down, one press and
    // release each; the pointer stays where the user left it.
    const unsigned int button = steps > 0 ? 5 : 4;
    for (int i = 0; i < std::abs(steps); ++i) {
        XTestFakeButtonEvent(display(), button, True, CurrentTime);
        XTestFakeButtonEvent(display(), button, False, CurrentTime);
    }
    XFlush(display());
    return true;
}
