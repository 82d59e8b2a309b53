#include "platform/desktop/linux/X11WindowSurfaces.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QSet>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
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
    if (it.rem) {
        m_root = it.data->root;
        m_rootVisual = it.data->root_visual;
        m_screenColormap = it.data->default_colormap;
    }
    const xcb_query_extension_reply_t *shape = xcb_get_extension_data(m_conn, &xcb_shape_id);
    m_shape = shape && shape->present;
}

unsigned X11WindowSurfaces::atom(const char *name) const
{
    const QByteArray key(name);
    QMutexLocker lock(&m_atomsMutex);
    if (const auto it = m_atoms.constFind(key); it != m_atoms.constEnd())
        return *it;
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        m_conn, xcb_intern_atom(m_conn, 0, quint16(std::strlen(name)), name), nullptr);
    const unsigned a = reply ? reply->atom : 0;
    std::free(reply);
    if (a)
        m_atoms.insert(key, a);
    return a;
}

void X11WindowSurfaces::setInputRegion(quintptr window, const QRegion &region)
{
    if (!m_conn || !m_shape || !window)
        return;
    const auto rects = rectangles(region);
    xcb_shape_rectangles(m_conn, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, xcb_window_t(window),
                         0, 0, quint32(rects.size()), rects.data());
    xcb_flush(m_conn);
}

void X11WindowSurfaces::setBoundingRegion(quintptr window, const QRegion &region)
{
    if (!m_conn || !m_shape || !window)
        return;
    const auto rects = rectangles(region);
    xcb_shape_rectangles(m_conn, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED,
                         xcb_window_t(window), 0, 0, quint32(rects.size()), rects.data());
    xcb_flush(m_conn);
}

void X11WindowSurfaces::useScreenColormap(quintptr window)
{
    if (!m_conn || !m_screenColormap || !window)
        return;
    xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
        m_conn, xcb_get_window_attributes(m_conn, xcb_window_t(window)), nullptr);
    const bool change = attributes && attributes->visual == m_rootVisual && attributes->colormap != m_screenColormap;
    std::free(attributes);
    if (!change)
        return;
    const quint32 colormap = m_screenColormap;
    xcb_change_window_attributes(m_conn, xcb_window_t(window), XCB_CW_COLORMAP, &colormap);
    xcb_flush(m_conn);
}

void X11WindowSurfaces::clearBoundingRegion(quintptr window)
{
    if (!m_conn || !m_shape || !window)
        return;
    xcb_shape_mask(m_conn, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, xcb_window_t(window), 0, 0, XCB_NONE);
    xcb_flush(m_conn);
}

// A window manager takes in a window at its map, and may then put it on the
// desktop of its own choosing (openbox files a tool window under the desktop
// of the application's other windows); a request made before that is not
// honoured. A window not yet mapped is asked again at its MapNotify.
class X11WindowSurfaces::MapFilter : public QAbstractNativeEventFilter {
public:
    explicit MapFilter(const X11WindowSurfaces &surfaces) : m_surfaces(surfaces) {}
    void add(quint32 window) { m_pending.insert(window); }
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t" || m_pending.isEmpty())
            return false;
        auto *ev = static_cast<xcb_generic_event_t *>(message);
        const int kind = ev->response_type & ~0x80;
        if (kind == XCB_DESTROY_NOTIFY) {
            m_pending.remove(reinterpret_cast<xcb_destroy_notify_event_t *>(ev)->window);
        } else if (kind == XCB_MAP_NOTIFY) {
            const quint32 window = reinterpret_cast<xcb_map_notify_event_t *>(ev)->window;
            if (m_pending.remove(window))
                m_surfaces.askForAllDesktops(window);
        }
        return false;
    }

private:
    const X11WindowSurfaces &m_surfaces;
    QSet<quint32> m_pending;
};

void X11WindowSurfaces::setOnAllDesktops(quintptr window)
{
    if (!m_conn || !window)
        return;
    const xcb_atom_t desktop = atom("_NET_WM_DESKTOP");
    const quint32 all = 0xFFFFFFFF;
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, xcb_window_t(window), desktop, XCB_ATOM_CARDINAL, 32, 1, &all);
    askForAllDesktops(quint32(window));
    if (!isViewable(window) && qApp) {
        if (!m_mapFilter) {
            m_mapFilter = std::make_unique<MapFilter>(*this);
            qApp->installNativeEventFilter(m_mapFilter.get());
        }
        m_mapFilter->add(quint32(window));
    }
}

bool X11WindowSurfaces::startWindowDrag(quintptr window, QPoint pressPoint, Qt::Edges edges)
{
    if (!m_conn)
        return false;
    // Only a window manager that says it moves windows on request.
    const xcb_atom_t request = atom("_NET_WM_MOVERESIZE");
    xcb_get_property_reply_t *supported = xcb_get_property_reply(
        m_conn, xcb_get_property(m_conn, 0, m_root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096), nullptr);
    bool offered = false;
    if (supported && supported->format == 32) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(supported));
        const int count = xcb_get_property_value_length(supported) / 4;
        offered = std::find(atoms, atoms + count, request) != atoms + count;
    }
    std::free(supported);
    if (!offered)
        return false;
    // The directions of the request: corners and sides clockwise from the
    // top left, then a move.
    quint32 direction = 8;
    const bool left = edges & Qt::LeftEdge, right = edges & Qt::RightEdge;
    const bool top = edges & Qt::TopEdge, bottom = edges & Qt::BottomEdge;
    if (top && left)
        direction = 0;
    else if (top && right)
        direction = 2;
    else if (bottom && right)
        direction = 4;
    else if (bottom && left)
        direction = 6;
    else if (top)
        direction = 1;
    else if (right)
        direction = 3;
    else if (bottom)
        direction = 5;
    else if (left)
        direction = 7;
    // The press's own grab would keep the window manager from taking the pointer.
    xcb_ungrab_pointer(m_conn, XCB_CURRENT_TIME);
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = xcb_window_t(window);
    ev.type = request;
    ev.data.data32[0] = quint32(pressPoint.x());
    ev.data.data32[1] = quint32(pressPoint.y());
    ev.data.data32[2] = direction;
    ev.data.data32[3] = 1; // the left button
    ev.data.data32[4] = 1; // source: an application
    xcb_send_event(m_conn, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&ev));
    xcb_flush(m_conn);
    return true;
}

void X11WindowSurfaces::askForAllDesktops(quint32 window) const
{
    // A mapped window asks the window manager.
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = xcb_window_t(window);
    ev.type = atom("_NET_WM_DESKTOP");
    ev.data.data32[0] = 0xFFFFFFFF;
    ev.data.data32[1] = 2; // source: a pager-like tool, honoured by window managers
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
    xcb_get_window_attributes_reply_t *reply = xcb_get_window_attributes_reply(
        m_conn, xcb_get_window_attributes(m_conn, xcb_window_t(window)), nullptr);
    const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return viewable;
}

bool X11WindowSurfaces::hasCompositingManager() const
{
    if (!m_conn)
        return true;
    const xcb_atom_t selection = atom("_NET_WM_CM_S0");
    xcb_get_selection_owner_reply_t *reply = xcb_get_selection_owner_reply(
        m_conn, xcb_get_selection_owner(m_conn, selection), nullptr);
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

// ---- other applications' windows ------------------------------------------------

class X11WindowSurfaces::DesktopSwitchFilter : public QAbstractNativeEventFilter {
public:
    DesktopSwitchFilter(xcb_atom_t current, quint32 root, std::function<void()> onSwitch)
        : m_current(current), m_root(root), m_onSwitch(std::move(onSwitch))
    {}
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto *ev = static_cast<xcb_generic_event_t *>(message);
        if ((ev->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
            return false;
        auto *pn = reinterpret_cast<xcb_property_notify_event_t *>(ev);
        if (pn->window == m_root && pn->atom == m_current && m_onSwitch)
            m_onSwitch();
        return false;
    }

private:
    xcb_atom_t m_current;
    quint32 m_root;
    std::function<void()> m_onSwitch;
};

class X11WindowSurfaces::CompositingFilter : public QAbstractNativeEventFilter {
public:
    CompositingFilter(quint8 firstEvent, xcb_atom_t selection, std::function<void()> changed)
        : m_notify(quint8(firstEvent + XCB_XFIXES_SELECTION_NOTIFY)), m_selection(selection),
          m_changed(std::move(changed))
    {}
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto *ev = static_cast<xcb_generic_event_t *>(message);
        if ((ev->response_type & ~0x80) != m_notify)
            return false;
        if (reinterpret_cast<xcb_xfixes_selection_notify_event_t *>(ev)->selection == m_selection && m_changed)
            m_changed();
        return false; // Qt follows the compositing manager too
    }

private:
    quint8 m_notify;
    xcb_atom_t m_selection;
    std::function<void()> m_changed;
};

void X11WindowSurfaces::watchCompositingManager(std::function<void()> changed)
{
    if (!m_conn || !qApp)
        return;
    if (m_compositingFilter) {
        qApp->removeNativeEventFilter(m_compositingFilter.get());
        m_compositingFilter.reset();
    }
    if (!changed)
        return;
    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(m_conn, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present)
        return;
    std::free(xcb_xfixes_query_version_reply(m_conn, xcb_xfixes_query_version(m_conn, 5, 0), nullptr));
    const xcb_atom_t selection = atom("_NET_WM_CM_S0");
    xcb_xfixes_select_selection_input(m_conn, m_root, selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(m_conn);
    m_compositingFilter = std::make_unique<CompositingFilter>(xfixes->first_event, selection, std::move(changed));
    qApp->installNativeEventFilter(m_compositingFilter.get());
}

X11WindowSurfaces::~X11WindowSurfaces()
{
    if (m_compositingFilter && qApp)
        qApp->removeNativeEventFilter(m_compositingFilter.get());
    if (m_switchFilter && qApp)
        qApp->removeNativeEventFilter(m_switchFilter.get());
    if (m_mapFilter && qApp)
        qApp->removeNativeEventFilter(m_mapFilter.get());
}

QList<quint32> X11WindowSurfaces::cardinals(quint32 window, const char *property, unsigned type) const
{
    QList<quint32> out;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        m_conn, xcb_get_property(m_conn, 0, window, atom(property), type, 0, 1024), nullptr);
    if (reply && reply->format == 32) {
        const int n = xcb_get_property_value_length(reply) / 4;
        const auto *v = static_cast<const quint32 *>(xcb_get_property_value(reply));
        for (int i = 0; i < n; ++i)
            out.append(v[i]);
    }
    std::free(reply);
    return out;
}

bool X11WindowSurfaces::canArrangeWindows() const
{
    if (!m_conn || !m_root)
        return false;
    return cardinals(m_root, "_NET_SUPPORTED", XCB_ATOM_ATOM).contains(atom("_NET_MOVERESIZE_WINDOW"));
}

std::optional<DesktopWindowInfo> X11WindowSurfaces::describe(quint32 window,
                                                             std::optional<quint32> currentDesktop) const
{
    xcb_get_window_attributes_reply_t *attrs = xcb_get_window_attributes_reply(
        m_conn, xcb_get_window_attributes(m_conn, window), nullptr);
    const bool viewable = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attrs);
    DesktopWindowInfo info;
    info.id = window;
    const QList<quint32> state = cardinals(window, "_NET_WM_STATE", XCB_ATOM_ATOM);
    info.fullScreen = state.contains(atom("_NET_WM_STATE_FULLSCREEN"));
    info.minimized = state.contains(atom("_NET_WM_STATE_HIDDEN")) || !viewable;
    if (currentDesktop) {
        const QList<quint32> desktop = cardinals(window, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL);
        if (!desktop.isEmpty() && desktop.first() != 0xFFFFFFFF && desktop.first() != *currentDesktop)
            return std::nullopt;
    }
    const QList<quint32> pid = cardinals(window, "_NET_WM_PID", XCB_ATOM_CARDINAL);
    info.pid = pid.isEmpty() ? 0 : qint64(pid.first());
    const QList<quint32> types = cardinals(window, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM);
    const QList<quint32> transient = cardinals(window, "WM_TRANSIENT_FOR", XCB_ATOM_WINDOW);
    info.standard = transient.isEmpty() && (types.isEmpty() || types.first() == atom("_NET_WM_WINDOW_TYPE_NORMAL"));

    xcb_get_geometry_reply_t *geo = xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, window), nullptr);
    if (!geo)
        return std::nullopt;
    xcb_translate_coordinates_reply_t *at = xcb_translate_coordinates_reply(
        m_conn, xcb_translate_coordinates(m_conn, window, m_root, 0, 0), nullptr);
    if (!at) {
        std::free(geo);
        return std::nullopt;
    }
    QRect client(at->dst_x, at->dst_y, geo->width, geo->height);
    std::free(geo);
    std::free(at);
    const QList<quint32> extents = cardinals(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
    if (extents.size() == 4)
        client.adjust(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
    info.frame = client;
    return info;
}

QList<DesktopWindowInfo> X11WindowSurfaces::desktopWindows() const
{
    QList<DesktopWindowInfo> out;
    if (!m_conn || !m_root)
        return out;
    const QList<quint32> current = cardinals(m_root, "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL);
    const std::optional<quint32> desktop = current.isEmpty() ? std::nullopt : std::optional<quint32>(current.first());
    for (quint32 w : cardinals(m_root, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW))
        if (auto info = describe(w, desktop); info && !info->minimized)
            out.append(*info);
    return out;
}

std::optional<DesktopWindowInfo> X11WindowSurfaces::desktopWindow(quintptr id) const
{
    if (!m_conn || !id)
        return std::nullopt;
    if (!cardinals(m_root, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW).contains(quint32(id)))
        return std::nullopt;
    return describe(quint32(id), std::nullopt);
}

void X11WindowSurfaces::moveWindow(quintptr id, const QRect &frame)
{
    if (!m_conn || !id)
        return;
    const QList<quint32> extents = cardinals(quint32(id), "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
    int left = 0, right = 0, top = 0, bottom = 0;
    if (extents.size() == 4) {
        left = int(extents[0]);
        right = int(extents[1]);
        top = int(extents[2]);
        bottom = int(extents[3]);
    }
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = xcb_window_t(id);
    ev.type = atom("_NET_MOVERESIZE_WINDOW");
    // North-west gravity: x and y place the outer frame; x, y, width and
    // height given; from a pager-like tool.
    ev.data.data32[0] = 1u | (0xFu << 8) | (2u << 12);
    ev.data.data32[1] = quint32(frame.x());
    ev.data.data32[2] = quint32(frame.y());
    ev.data.data32[3] = quint32(std::max(1, frame.width() - left - right));
    ev.data.data32[4] = quint32(std::max(1, frame.height() - top - bottom));
    xcb_send_event(m_conn, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&ev));
    xcb_flush(m_conn);
    // A round trip, so the window manager has seen the request before the
    // caller reads the frame back.
    std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
}

void X11WindowSurfaces::watchDesktopSwitch(std::function<void()> onSwitch)
{
    if (!m_conn || !qApp)
        return;
    if (m_switchFilter) {
        qApp->removeNativeEventFilter(m_switchFilter.get());
        m_switchFilter.reset();
    }
    if (!onSwitch)
        return;
    // Property changes of the root reach this client too.
    xcb_get_window_attributes_reply_t *attrs = xcb_get_window_attributes_reply(
        m_conn, xcb_get_window_attributes(m_conn, m_root), nullptr);
    const quint32 mask = (attrs ? attrs->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
    std::free(attrs);
    xcb_change_window_attributes(m_conn, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_conn);
    m_switchFilter = std::make_unique<DesktopSwitchFilter>(atom("_NET_CURRENT_DESKTOP"), m_root, std::move(onSwitch));
    qApp->installNativeEventFilter(m_switchFilter.get());
}

std::optional<QPoint> X11WindowSurfaces::pointerPosition() const
{
    if (!m_conn || !m_root)
        return std::nullopt;
    xcb_query_pointer_reply_t *reply = xcb_query_pointer_reply(m_conn, xcb_query_pointer(m_conn, m_root), nullptr);
    if (!reply)
        return std::nullopt;
    const QPoint p(reply->root_x, reply->root_y);
    std::free(reply);
    return p;
}

QString X11WindowSurfaces::windowTitle(quintptr id) const
{
    if (!m_conn || !id)
        return {};
    auto read = [this, id](unsigned property, unsigned type) -> QString {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_conn, xcb_get_property(m_conn, 0, quint32(id), property, type, 0, 1024), nullptr);
        if (!reply)
            return {};
        const int length = xcb_get_property_value_length(reply);
        const QString text = length > 0
            ? QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply)), length)
            : QString();
        std::free(reply);
        return text;
    };
    const QString name = read(atom("_NET_WM_NAME"), atom("UTF8_STRING"));
    return name.isEmpty() ? read(XCB_ATOM_WM_NAME, XCB_ATOM_STRING) : name;
}

QString X11WindowSurfaces::windowClass(quintptr id) const
{
    if (!m_conn || !id)
        return {};
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        m_conn, xcb_get_property(m_conn, 0, quint32(id), XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr);
    if (!reply)
        return {};
    // "instance\0Class\0": the second part.
    const QByteArray value(static_cast<const char *>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    std::free(reply);
    const QList<QByteArray> parts = value.split('\0');
    return parts.size() >= 2 ? QString::fromLocal8Bit(parts.at(1)) : QString();
}

void X11WindowSurfaces::setBlurBehind(quintptr window, const QRegion &region)
{
    if (!m_conn || !window)
        return;
    const xcb_atom_t blur = atom("_KDE_NET_WM_BLUR_BEHIND_REGION");
    if (region.isEmpty()) {
        xcb_delete_property(m_conn, xcb_window_t(window), blur);
        xcb_flush(m_conn);
        return;
    }
    std::vector<quint32> rects;
    for (const QRect &r : region) {
        rects.push_back(quint32(r.x()));
        rects.push_back(quint32(r.y()));
        rects.push_back(quint32(r.width()));
        rects.push_back(quint32(r.height()));
    }
    xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, xcb_window_t(window), blur, XCB_ATOM_CARDINAL, 32,
                        quint32(rects.size()), rects.data());
    xcb_flush(m_conn);
}
