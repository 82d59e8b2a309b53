#include "platform/desktop/linux/XcbScreenCapture.h"
#include "platform/RegularFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QRegion>

#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdlib>
#include <memory>

namespace {

const QString kCaptureDomain = QStringLiteral("ScreenContextManager");

CaptureError captureFailure(const QString &description)
{
    return CaptureError{kCaptureDomain, 0, description};
}

struct XcbConnection {
    xcb_connection_t *c = nullptr;
    xcb_screen_t *screen = nullptr;
    XcbConnection()
    {
        int n = 0;
        c = xcb_connect(nullptr, &n);
        if (xcb_connection_has_error(c))
            return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < n && it.rem; ++i)
            xcb_screen_next(&it);
        screen = it.rem ? it.data : nullptr;
    }
    ~XcbConnection()
    {
        if (c)
            xcb_disconnect(c);
    }
    bool ok() const { return c && !xcb_connection_has_error(c) && screen; }
};

// The reply to a request, or nothing when it failed or did not come in time.
template<typename Reply>
std::unique_ptr<Reply, decltype(&std::free)> replyWithin(xcb_connection_t *c, unsigned int sequence,
                                                         const QElapsedTimer &since, int timeoutMs)
{
    xcb_flush(c);
    for (;;) {
        void *reply = nullptr;
        xcb_generic_error_t *error = nullptr;
        if (xcb_poll_for_reply(c, sequence, &reply, &error)) {
            std::free(error);
            return {static_cast<Reply *>(reply), &std::free};
        }
        const qint64 left = timeoutMs - since.elapsed();
        if (left <= 0 || xcb_connection_has_error(c))
            return {nullptr, &std::free};
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&fd, 1, int(std::min<qint64>(left, 100)));
    }
}

xcb_atom_t atom(xcb_connection_t *c, const char *name, const QElapsedTimer &t, int timeoutMs)
{
    const auto cookie = xcb_intern_atom(c, 0, uint16_t(strlen(name)), name);
    auto r = replyWithin<xcb_intern_atom_reply_t>(c, cookie.sequence, t, timeoutMs);
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::optional<QByteArray> property(xcb_connection_t *c, xcb_window_t w, xcb_atom_t prop, xcb_atom_t type,
                                   const QElapsedTimer &t, int timeoutMs)
{
    if (prop == XCB_ATOM_NONE)
        return std::nullopt;
    const auto cookie = xcb_get_property(c, 0, w, prop, type, 0, 1 << 16);
    auto r = replyWithin<xcb_get_property_reply_t>(c, cookie.sequence, t, timeoutMs);
    if (!r || r->type == XCB_ATOM_NONE)
        return std::nullopt;
    return QByteArray(static_cast<const char *>(xcb_get_property_value(r.get())),
                      xcb_get_property_value_length(r.get()));
}

QString processName(qint64 pid)
{
    const auto comm = regularfile::readHead(QStringLiteral("/proc/%1/comm").arg(pid), 256).bytes;
    return comm ? QString::fromUtf8(*comm).trimmed() : QString();
}

} // namespace

std::variant<ShareableContent, CaptureError> XcbScreenCapture::shareableContent()
{
    XcbConnection x;
    if (!x.ok())
        return captureFailure(QStringLiteral("The display could not be opened"));
    QElapsedTimer t;
    t.start();
    xcb_connection_t *c = x.c;
    const xcb_window_t root = x.screen->root;
    const xcb_atom_t stacking = atom(c, "_NET_CLIENT_LIST_STACKING", t, m_timeoutMs);
    const xcb_atom_t clients = atom(c, "_NET_CLIENT_LIST", t, m_timeoutMs);
    const xcb_atom_t wmPid = atom(c, "_NET_WM_PID", t, m_timeoutMs);
    const xcb_atom_t wmName = atom(c, "_NET_WM_NAME", t, m_timeoutMs);
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING", t, m_timeoutMs);
    if (t.elapsed() >= m_timeoutMs)
        return captureFailure(QStringLiteral("The display did not answer in time"));
    std::optional<QByteArray> list = property(c, root, stacking, XCB_ATOM_WINDOW, t, m_timeoutMs);
    if (!list)
        list = property(c, root, clients, XCB_ATOM_WINDOW, t, m_timeoutMs);
    ShareableContent content;
    content.mainDisplay = QSize(x.screen->width_in_pixels, x.screen->height_in_pixels);
    if (!list)
        return content;
    const auto *ids = reinterpret_cast<const xcb_window_t *>(list->constData());
    const int count = int(list->size() / sizeof(xcb_window_t));
    // The list is bottom to top; the capture lists front to back.
    for (int i = count - 1; i >= 0; --i) {
        if (t.elapsed() >= m_timeoutMs)
            return captureFailure(QStringLiteral("The display did not answer in time"));
        const xcb_window_t w = ids[i];
        auto attrs = replyWithin<xcb_get_window_attributes_reply_t>(c, xcb_get_window_attributes(c, w).sequence, t,
                                                                    m_timeoutMs);
        if (!attrs || attrs->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        auto geometry = replyWithin<xcb_get_geometry_reply_t>(c, xcb_get_geometry(c, w).sequence, t, m_timeoutMs);
        if (!geometry)
            continue;
        auto at = replyWithin<xcb_translate_coordinates_reply_t>(
            c, xcb_translate_coordinates(c, w, root, 0, 0).sequence, t, m_timeoutMs);
        if (!at)
            continue;
        ShareableWindow sw;
        sw.id = w;
        sw.frame = QRectF(at->dst_x, at->dst_y, geometry->width, geometry->height);
        if (auto pid = property(c, w, wmPid, XCB_ATOM_CARDINAL, t, m_timeoutMs); pid && pid->size() >= 4)
            sw.pid = *reinterpret_cast<const quint32 *>(pid->constData());
        if (auto name = property(c, w, wmName, utf8, t, m_timeoutMs))
            sw.title = QString::fromUtf8(*name);
        else if (auto legacy = property(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, t, m_timeoutMs))
            sw.title = QString::fromLatin1(*legacy);
        if (sw.pid) {
            // The class part of WM_CLASS ("instance\0Class\0"), else the process's name.
            if (auto cls = property(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, t, m_timeoutMs)) {
                const QList<QByteArray> parts = cls->split('\0');
                if (parts.size() >= 2 && !parts.at(1).isEmpty())
                    sw.appName = QString::fromUtf8(parts.at(1));
            }
            if (sw.appName.isEmpty())
                sw.appName = processName(*sw.pid);
            if (sw.appName.isEmpty())
                sw.pid.reset();
        }
        if (!sw.pid)
            sw.appName = QStringLiteral("Unknown");
        content.windows.append(sw);
    }
    return content;
}

std::variant<QImage, CaptureError> XcbScreenCapture::captureFrame(const QList<ShareableWindow> &shown, QSize size)
{
    const auto noFrame = CaptureError{
        kCaptureDomain, 2,
        QStringLiteral(
            "Failed to capture screen - no frame received. Make sure Screen Recording permission is granted.")};
    XcbConnection x;
    if (!x.ok())
        return noFrame;
    QElapsedTimer t;
    t.start();
    const int w = x.screen->width_in_pixels;
    const int h = x.screen->height_in_pixels;
    const auto cookie = xcb_get_image(x.c, XCB_IMAGE_FORMAT_Z_PIXMAP, x.screen->root, 0, 0, uint16_t(w), uint16_t(h),
                                      ~0u);
    auto reply = replyWithin<xcb_get_image_reply_t>(x.c, cookie.sequence, t, m_timeoutMs);
    if (!reply)
        return noFrame;
    const int length = xcb_get_image_data_length(reply.get());
    if ((reply->depth != 24 && reply->depth != 32) || length < w * h * 4)
        return CaptureError{kCaptureDomain, 3, QStringLiteral("Failed to get image buffer")};
    const QImage grabbed(xcb_get_image_data(reply.get()), w, h, w * 4, QImage::Format_RGB32);
    // Only the application's windows: white elsewhere.
    QImage frame(w, h, QImage::Format_RGB32);
    if (frame.isNull())
        return CaptureError{kCaptureDomain, 4, QStringLiteral("Failed to create CGImage")};
    frame.fill(Qt::white);
    {
        QRegion visible;
        for (const ShareableWindow &s : shown)
            visible += s.frame.toAlignedRect();
        QPainter p(&frame);
        p.setClipRegion(visible);
        p.drawImage(0, 0, grabbed);
    }
    QImage scaled = size == frame.size() ? frame : frame.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull())
        return CaptureError{kCaptureDomain, 4, QStringLiteral("Failed to create CGImage")};
    return scaled;
}
