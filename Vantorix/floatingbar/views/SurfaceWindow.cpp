#include "floatingbar/views/SurfaceWindow.h"

#include "platform/desktop/WindowSurfaces.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <cmath>

namespace surfacewindow {

void configure(QWidget *w, bool clickThrough)
{
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
        | Qt::NoDropShadowWindowHint;
    // A click-through surface stays out of the window manager's hands: a
    // manager's frame around it would take the clicks its empty input shape
    // lets through (measured with openbox).
    if (clickThrough)
        flags |= Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint;
    w->setWindowFlags(flags);
    w->setAttribute(Qt::WA_TranslucentBackground);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->setAttribute(Qt::WA_X11DoNotAcceptFocus);
    w->setAttribute(Qt::WA_NoSystemBackground);
    w->setAutoFillBackground(false);
}

void afterShow(QWidget *w, WindowSurfaces &surfaces)
{
    surfaces.setOnAllDesktops(quintptr(w->winId()));
}

QRect toWindowSystem(const ScreenSpace &space, const QRectF &frame)
{
    return space.toWindowSystem(frame).toAlignedRect();
}

QRectF fromWindowSystem(const ScreenSpace &space, const QRect &geometry)
{
    return space.fromWindowSystem(QRectF(geometry));
}

void activateForTyping(QWidget *w)
{
    w->setAttribute(Qt::WA_X11DoNotAcceptFocus, false);
    if (QWindow *handle = w->windowHandle())
        handle->setFlag(Qt::WindowDoesNotAcceptFocus, false);
    w->raise();
    w->activateWindow();
}

void stopTyping(QWidget *w)
{
    w->setAttribute(Qt::WA_X11DoNotAcceptFocus, true);
    if (QWindow *handle = w->windowHandle())
        handle->setFlag(Qt::WindowDoesNotAcceptFocus, true);
}

namespace {
constexpr char kShapesItself[] = "vantorixShapesItself";
} // namespace

bool shapesItself(const QWidget *window)
{
    return window->property(kShapesItself).toBool();
}

void applyShape(QWidget *w, WindowSurfaces &surfaces, const QRegion &input, const std::function<QRegion()> &outline)
{
    w->setProperty(kShapesItself, true);
    if (!w->isVisible())
        return;
    const quintptr id = quintptr(w->winId());
    surfaces.setInputRegion(id, devicePixels(input, w->devicePixelRatioF()));
    // With or without a compositing manager: the window is made at the
    // screen's depth (DrawnOutlines), so only its outline keeps what lies
    // behind it showing.
    surfaces.setBoundingRegion(id, outline());
}

QRegion devicePixels(const QRegion &region, qreal ratio)
{
    if (qFuzzyCompare(ratio, 1.0))
        return region;
    QRegion out;
    for (const QRect &r : region)
        out += QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio).toAlignedRect();
    return out;
}

QRegion drawnRegion(const QImage &picture)
{
    const QImage image = picture.format() == QImage::Format_ARGB32_Premultiplied
        ? picture
        : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Row by row, runs of pixels at least half opaque; rows in order, so the
    // rectangles are already in the bands a region is made of.
    QList<QRect> runs;
    const int width = image.width(), height = image.height();
    for (int y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        int start = -1;
        for (int x = 0; x <= width; ++x) {
            const bool drawn = x < width && qAlpha(row[x]) >= 128;
            if (drawn && start < 0) {
                start = x;
            } else if (!drawn && start >= 0) {
                runs.append(QRect(start, y, x - start, 1));
                start = -1;
            }
        }
    }
    QRegion region;
    region.setRects(runs.constData(), int(runs.size()));
    return region;
}

QImage clearPicture(const QWidget *w)
{
    const qreal ratio = w->devicePixelRatioF();
    QImage picture((QSizeF(w->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    return picture;
}

QRegion roundedRegion(const QRectF &rect, double radius)
{
    if (rect.isEmpty())
        return {};
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

} // namespace surfacewindow
