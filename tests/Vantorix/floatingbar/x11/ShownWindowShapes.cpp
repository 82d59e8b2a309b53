#include "ShownWindowShapes.h"

#include "floatingbar/views/SurfaceWindow.h"

#include <QApplication>
#include <QImage>
#include <QRegion>
#include <QWidget>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace shownshapes {

namespace {

// A connection of its own: what the X server holds, not what this
// process's Qt has queued.
struct Connection {
    xcb_connection_t *conn = nullptr;
    xcb_window_t root = 0;
    Connection()
    {
        int screenNumber = 0;
        conn = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(conn))
            return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        if (it.rem)
            root = it.data->root;
    }
    ~Connection()
    {
        if (conn)
            xcb_disconnect(conn);
    }
};

Connection &connection()
{
    static Connection c;
    return c;
}

template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

bool nearBlack(QRgb pixel)
{
    return qRed(pixel) < 10 && qGreen(pixel) < 10 && qBlue(pixel) < 10;
}

// The window's bounding shape in its own pixels (the whole window when it
// is not shaped: the extension answers with its rectangle).
QRegion boundingShape(xcb_connection_t *conn, xcb_window_t window)
{
    Reply<xcb_shape_get_rectangles_reply_t> reply(
        xcb_shape_get_rectangles_reply(conn, xcb_shape_get_rectangles(conn, window, XCB_SHAPE_SK_BOUNDING), nullptr),
        &std::free);
    QRegion shape;
    if (!reply)
        return shape;
    const xcb_rectangle_t *rects = xcb_shape_get_rectangles_rectangles(reply.get());
    const int n = xcb_shape_get_rectangles_rectangles_length(reply.get());
    for (int i = 0; i < n; ++i)
        shape += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    return shape;
}

// The screen's pixels of a rectangle of the root (32 bits a pixel, as a
// screen of depth 24 keeps them); null when it cannot be read.
QImage screenPixels(xcb_connection_t *conn, xcb_window_t root, const QRect &area)
{
    Reply<xcb_get_image_reply_t> reply(
        xcb_get_image_reply(conn,
                            xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(area.x()), int16_t(area.y()),
                                          uint16_t(area.width()), uint16_t(area.height()), ~0u),
                            nullptr),
        &std::free);
    if (!reply)
        return {};
    const int length = xcb_get_image_data_length(reply.get());
    if (length != area.width() * area.height() * 4)
        return {};
    QImage image(xcb_get_image_data(reply.get()), area.width(), area.height(), area.width() * 4, QImage::Format_RGB32);
    return image.copy();
}

bool onEdge(const QRegion &shape, const QPoint &at)
{
    const bool inside = shape.contains(at);
    for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
        if (shape.contains(at + step) != inside)
            return true;
    return false;
}

} // namespace

QString Reading::describe() const
{
    QStringList parts;
    if (blackInside)
        parts << QStringLiteral("%1 near-black pixels inside its shape that it does not draw (within %2,%3 %4x%5)")
                     .arg(blackInside)
                     .arg(blackBounds.x())
                     .arg(blackBounds.y())
                     .arg(blackBounds.width())
                     .arg(blackBounds.height());
    if (drawnOutside)
        parts << QStringLiteral("%1 drawn pixels outside its shape (within %2,%3 %4x%5)")
                     .arg(drawnOutside)
                     .arg(outsideBounds.x())
                     .arg(outsideBounds.y())
                     .arg(outsideBounds.width())
                     .arg(outsideBounds.height());
    return window + QStringLiteral(": ") + parts.join(QStringLiteral("; "));
}

Reading read(QWidget *window)
{
    Reading r;
    r.window = QStringLiteral("\"%1\" (%2, 0x%3)")
                   .arg(window->windowTitle(), QString::fromLatin1(window->metaObject()->className()))
                   .arg(quintptr(window->winId()), 0, 16);
    Connection &c = connection();
    if (!c.conn || !c.root)
        return r;
    const auto id = xcb_window_t(window->winId());
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c.conn, xcb_get_window_attributes(c.conn, id), nullptr), &std::free);
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return r;
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c.conn, xcb_get_geometry(c.conn, id), nullptr),
                                             &std::free);
    Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c.conn, xcb_translate_coordinates(c.conn, id, c.root, 0, 0), nullptr),
        &std::free);
    Reply<xcb_get_geometry_reply_t> rootGeometry(
        xcb_get_geometry_reply(c.conn, xcb_get_geometry(c.conn, c.root), nullptr), &std::free);
    if (!geometry || !origin || !rootGeometry)
        return r;
    const QRect onRoot(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    const QRect seen = onRoot & QRect(0, 0, rootGeometry->width, rootGeometry->height);
    if (seen.isEmpty())
        return r;
    const QRegion shape = boundingShape(c.conn, id);
    const QImage screen = screenPixels(c.conn, c.root, seen);
    if (screen.isNull())
        return r;
    // What the window draws, every child included, at its place in its
    // device pixels (the screen here has a ratio of 1).
    QImage drawn = surfacewindow::clearPicture(window);
    window->render(&drawn, QPoint(), QRegion(window->rect()),
                   QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
    drawn = drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    r.read = true;
    for (int y = seen.top(); y <= seen.bottom(); ++y) {
        for (int x = seen.left(); x <= seen.right(); ++x) {
            const QPoint at(x - onRoot.x(), y - onRoot.y());
            if (onEdge(shape, at))
                continue;
            const QRgb own = drawn.valid(at) ? drawn.pixel(at) : 0;
            if (shape.contains(at)) {
                const bool drawnBlack = qAlpha(own) >= 128 && nearBlack(own);
                if (nearBlack(screen.pixel(x - seen.x(), y - seen.y())) && !drawnBlack) {
                    ++r.blackInside;
                    r.blackBounds |= QRect(at, QSize(1, 1));
                }
            } else if (qAlpha(own) >= 128) {
                ++r.drawnOutside;
                r.outsideBounds |= QRect(at, QSize(1, 1));
            }
        }
    }
    return r;
}

QStringList failures()
{
    QStringList failed;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->windowType() == Qt::Desktop || !window->testAttribute(Qt::WA_WState_Created)
            || window->testAttribute(Qt::WA_DontShowOnScreen))
            continue;
        const Reading r = read(window);
        if (r.read && !r.passes())
            failed << r.describe();
    }
    return failed;
}

} // namespace shownshapes
