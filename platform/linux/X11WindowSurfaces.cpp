#include "platform/linux/X11WindowSurfaces.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
std::vector<xcb_rectangle_t> rectangles(const QRegion &region)
{
    std::vector<xcb_rectangle_t> out;
    for (const QRect &r : region)
        out.push_back(xcb_rectangle_t{qint16(r.x()), qint16(r.y()), quint16(r.width()), quint16(r.height())});
    return out;
}
} // namespace

X11WindowSurfaces::X11WindowSurfaces()
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11)
        return;
    m_conn = x11->connection();
    if (!m_conn)
        return;
    const xcb_setup_t *setup = xcb_get_setup(m_conn);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    if (it.rem)
        m_root = it.data->root;
    const xcb_query_extension_reply_t *shape = xcb_get_extension_data(m_conn, &xcb_shape_id);
    m_shape = shape && shape->present;
}

unsigned X11WindowSurfaces::atom(const char *name) const
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 0, quint16(std::strlen(name)), name), nullptr);
    const unsigned a = reply ? reply->atom : 0;
    std::free(reply);
    return a;
}

void X11WindowSurfaces::setInputRegion(quintptr window, const QRegion &region)
{
    if (!m_conn || !m_shape || !window)
        return;
    const auto rects = rectangles(region);
    xcb_shape_rectangles(m_conn, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, xcb_window_t(window), 0, 0,
                         quint32(rects.size()), rects.data());
    xcb_flush(m_conn);
}

void X11WindowSurfaces::setBoundingRegion(quintptr window, const QRegion &region)
{
    if (!m_conn || !m_shape || !window)
        return;
    const auto rects = rectangles(region);
    xcb_shape_rectangles(m_conn, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, xcb_window_t(window),
                         0, 0, quint32(rects.size()), rects.data());
    xcb_flush(m_conn);
}

void X11WindowSurfaces::clearBoundingRegion(quintptr window)
{
    if (!m_conn || !m_shape || !window)
        return;
    xcb_shape_mask(m_conn, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, xcb_window_t(window), 0, 0, XCB_NONE);
    xcb_flush(m_conn);
}

void X11WindowSurfaces::setOnAllDesktops(quintptr window)
{
    if (!m_conn || !window)
        return;
    const xcb_atom_t desktop = atom("_NET_WM_DESKTOP");
    const quint32 all = 0xFFFFFFFF;
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, xcb_window_t(window), desktop, XCB_ATOM_CARDINAL, 32, 1, &all);
    // A mapped window asks the window manager.
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = xcb_window_t(window);
    ev.type = desktop;
    ev.data.data32[0] = all;
    ev.data.data32[1] = 2;   // source: a pager-like tool, honoured by window managers
    xcb_send_event(m_conn, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&ev));
    xcb_flush(m_conn);
}

bool X11WindowSurfaces::isViewable(quintptr window) const
{
    if (!m_conn)
        return true;
    if (!window)
        return false;
    xcb_get_window_attributes_reply_t *reply =
        xcb_get_window_attributes_reply(m_conn, xcb_get_window_attributes(m_conn, xcb_window_t(window)), nullptr);
    const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return viewable;
}

bool X11WindowSurfaces::hasCompositingManager() const
{
    if (!m_conn)
        return true;
    const xcb_atom_t selection = atom("_NET_WM_CM_S0");
    xcb_get_selection_owner_reply_t *reply =
        xcb_get_selection_owner_reply(m_conn, xcb_get_selection_owner(m_conn, selection), nullptr);
    const bool owned = reply && reply->owner != XCB_NONE;
    std::free(reply);
    return owned;
}

quintptr X11WindowSurfaces::activeWindow() const
{
    if (!m_conn || !m_root)
        return 0;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        m_conn, xcb_get_property(m_conn, 0, m_root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1), nullptr);
    quintptr w = 0;
    if (reply && xcb_get_property_value_length(reply) >= 4)
        w = *static_cast<const quint32 *>(xcb_get_property_value(reply));
    std::free(reply);
    return w;
}
