#include "floatingbar/views/SurfaceWindow.h"

#include "platform/desktop/WindowSurfaces.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QTimer>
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

void applyShape(QWidget *w, WindowSurfaces &surfaces, const QRegion &input, const QRegion &outline)
{
    if (!w->isVisible())
        return;
    const quintptr id = quintptr(w->winId());
    surfaces.setInputRegion(id, input);
    if (surfaces.hasCompositingManager())
        surfaces.clearBoundingRegion(id);
    else
        surfaces.setBoundingRegion(id, outline);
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
