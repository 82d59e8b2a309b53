#pragma once
// What the floating surfaces need of the window system beyond Qt: input and
// outline shapes, all desktops, stacking above ordinary windows, whether a
// window is viewable, whether a compositing manager runs, and the active
// window.
//
// The Linux implementation speaks X11 (xcb shape, EWMH); the memory one
// records what was asked so tests can inspect it. Window ids are X11 ids
// (QWidget::winId()).

#include <QList>
#include <QRect>
#include <QRegion>

class WindowSurfaces {
public:
    virtual ~WindowSurfaces() = default;

    // Where the window takes pointer input, in window coordinates; everything
    // else goes to the windows below. An empty region: no input at all.
    virtual void setInputRegion(quintptr window, const QRegion &region) = 0;
    // The window's visible outline, for when no compositing manager blends
    // transparent pixels (which then show black).
    virtual void setBoundingRegion(quintptr window, const QRegion &region) = 0;
    virtual void clearBoundingRegion(quintptr window) = 0;
    // Shown on every desktop.
    virtual void setOnAllDesktops(quintptr window) = 0;
    virtual bool isViewable(quintptr window) const = 0;
    virtual bool hasCompositingManager() const = 0;
    virtual quintptr activeWindow() const = 0;

    static WindowSurfaces &shared();
    static void installShared(WindowSurfaces *surfaces);   // not owned
};
