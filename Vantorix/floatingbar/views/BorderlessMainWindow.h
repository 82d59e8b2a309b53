#pragma once
// The application's large windows (the desktop window, the Chat Hub): a
// normal window without a title bar that still takes the keyboard and becomes
// the active window, resizable and minimisable, moved by dragging its
// background (the content's WindowDragArea). Its size is not bound by what
// its content would need: only a minimum content size set for the window
// counts (setMinimumContentSize()). Its background is translucent
// where a compositing manager blends it; without one transparent pixels would
// show black, so the window is opaque there. Shadows are the compositing
// manager's.

#include "floatingbar/views/WidgetWindow.h"

class BorderlessMainWindow : public WidgetWindow {
    Q_OBJECT
public:
    // translucent: a compositing manager runs (checked once, when the window is made).
    BorderlessMainWindow(QWidget *widget, bool owned, ScreenProvider &screens, bool translucent);
};
