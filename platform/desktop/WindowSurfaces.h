#pragma once
// What the floating surfaces need of the window system beyond Qt: input and
// outline shapes, all desktops, stacking above ordinary windows, whether a
// window is viewable, whether a compositing manager runs, the active window,
// and the windows of other applications (listed, read and moved, for the
// desktop sidebar mode).
//
// The Linux implementation speaks X11 (xcb shape, EWMH); the memory one
// records what was asked so tests can inspect it. Window ids are X11 ids
// (QWidget::winId()).

#include <QList>
#include <QRect>
#include <QRegion>
#include <QString>

#include <functional>
#include <optional>

// A top-level window as the window manager lists it. Frames are in the window
// system's coordinates (y down from the top of the primary screen) and include
// the window manager's decorations.
struct DesktopWindowInfo {
    quintptr id = 0;
    qint64 pid = 0; // the owning process, 0 when it does not say
    QRect frame;
    bool standard = true; // an ordinary application window, not a panel, dialog or dock
    bool fullScreen = false;
    bool minimized = false;
    bool operator==(const DesktopWindowInfo &) const = default;
};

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
    // A window of the screen's own visual gets the screen's colormap. Qt
    // gives each window a colormap of its own; a reader of the screen that
    // reads each visual and colormap apart (xwd -root) then takes all those
    // windows' pixels from the lowest of them, so a window above another one
    // (a menu, a dialog) or outside a window's outline reads black. With the
    // screen's colormap they are read from the screen as it shows.
    virtual void useScreenColormap(quintptr) {}
    // Shown on every desktop.
    virtual void setOnAllDesktops(quintptr window) = 0;
    virtual bool isViewable(quintptr window) const = 0;
    virtual bool hasCompositingManager() const = 0;
    // Whether the program's windows with a transparent background show what
    // lies behind their half transparent pixels (a frosted material, a soft
    // shadow) or draw them over black, so that a surface draws opaque where
    // it would be half transparent. By default while a compositing manager
    // runs.
    virtual bool blendsTransparentPixels() const { return hasCompositingManager(); }
    virtual quintptr activeWindow() const = 0;

    // Whether other applications' windows can be listed and moved here.
    virtual bool canArrangeWindows() const { return false; }
    // The mapped top-level windows of the current desktop, bottom to top.
    virtual QList<DesktopWindowInfo> desktopWindows() const { return {}; }
    // One window as it is now; none when it is gone.
    virtual std::optional<DesktopWindowInfo> desktopWindow(quintptr) const { return std::nullopt; }
    // Asks the window manager to move and resize a window (decorations included).
    virtual void moveWindow(quintptr, const QRect &) {}
    // Calls back when the current desktop changes (one watcher; replaces).
    virtual void watchDesktopSwitch(std::function<void()>) {}
    // Calls back when a compositing manager starts or ends (one watcher;
    // replaces; an empty function stops watching): what was shaped for one
    // state shows wrong in the other.
    virtual void watchCompositingManager(std::function<void()>) {}
    // The pointer's position in the window system's coordinates; nothing
    // without a display. Safe to call from another thread.
    virtual std::optional<QPoint> pointerPosition() const { return std::nullopt; }
    // Asks the compositing manager to blur what lies behind the region of a
    // window (the frosted materials); an empty region asks for no blur.
    virtual void setBlurBehind(quintptr, const QRegion &) {}
    // A window's title; empty when it has none. Safe to call from another thread.
    virtual QString windowTitle(quintptr) const { return {}; }
    // A window's class (the class part of WM_CLASS, "Wish"); empty when it
    // has none. Safe to call from another thread.
    virtual QString windowClass(quintptr) const { return {}; }
    // Hands a drag of a window, begun by the left button at pressPoint (the
    // window system's coordinates), to the window manager: a move, or a
    // resize at those edges. The window catches up with the pointer. False
    // when no window manager takes it.
    virtual bool startWindowDrag(quintptr, QPoint, Qt::Edges) { return false; }
};
