#pragma once
// WindowSurfaces over X11: SHAPE extension rectangles for input and outline,
// _NET_WM_DESKTOP 0xFFFFFFFF for all desktops, the _NET_WM_CM_S0 selection
// owner for a compositing manager, _NET_ACTIVE_WINDOW, and the map state.
// Without an X11 display every call does nothing and the answers are the
// harmless ones (viewable, a compositing manager, no active window).

#include "platform/WindowSurfaces.h"

struct xcb_connection_t;

class X11WindowSurfaces : public WindowSurfaces {
public:
    X11WindowSurfaces();
    void setInputRegion(quintptr window, const QRegion &region) override;
    void setBoundingRegion(quintptr window, const QRegion &region) override;
    void clearBoundingRegion(quintptr window) override;
    void setOnAllDesktops(quintptr window) override;
    bool isViewable(quintptr window) const override;
    bool hasCompositingManager() const override;
    quintptr activeWindow() const override;

private:
    unsigned atom(const char *name) const;
    xcb_connection_t *m_conn = nullptr;
    unsigned m_root = 0;
    int m_screen = 0;
    bool m_shape = false;
};
