#pragma once
// The set-up every floating surface shares: a frameless tool window that stays
// above ordinary windows on every desktop, never takes the keyboard unless it
// asks for it, and has a transparent background. Frames arrive in the y-up
// space and are converted here, once.

#include "platform/ScreenProvider.h"

#include <QRectF>
#include <QImage>
#include <QRegion>

#include <functional>

class QWidget;
class WindowSurfaces;

namespace surfacewindow {

// clickThrough: the whole window lets every click through (glow, overlays);
// such a window is not managed by the window manager (no frame to take clicks).
void configure(QWidget *window, bool clickThrough);
// After the window is first shown: all desktops.
void afterShow(QWidget *window, WindowSurfaces &surfaces);
QRect toWindowSystem(const ScreenSpace &space, const QRectF &frame);
QRectF fromWindowSystem(const ScreenSpace &space, const QRect &geometry);
// Takes the keyboard for a moment: clears "does not accept focus", activates,
// and puts the flag back once the window is active (or at once when it is not).
void activateForTyping(QWidget *window);
// Back to never taking the keyboard.
void stopTyping(QWidget *window);
// Where the window takes input (window coordinates), and its visible
// outline, so transparent pixels do not show black (with or without a
// compositing manager: the window is made at the screen's depth).
// `outline` gives that outline in device pixels.
void applyShape(QWidget *window, WindowSurfaces &surfaces, const QRegion &input,
                const std::function<QRegion()> &outline);
// Whether the window gives itself its outline (through applyShape).
bool shapesItself(const QWidget *window);
// A rounded rectangle as a region (for outlines), in window coordinates.
QRegion roundedRegion(const QRectF &rect, double radius);
// A region of window coordinates in the device pixels of a ratio.
QRegion devicePixels(const QRegion &region, qreal ratio);
// The pixels of a picture that are at least half opaque: what shows of it
// as drawn where nothing blends (device pixels of the picture).
QRegion drawnRegion(const QImage &picture);
// A clear picture of the window's size in its device pixels, for drawnRegion.
QImage clearPicture(const QWidget *window);

} // namespace surfacewindow
