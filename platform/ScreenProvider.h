#pragma once
// The screens of the desktop, the pointer and the screen in use, in one global
// coordinate space whose y grows upwards from the bottom edge of the primary
// screen. Surfaces compute their frames in that space and convert once, at the
// window, with ScreenSpace.
//
// Linux has no camera notch: the Linux provider reports none unless the
// developer setting fakes one on the primary screen; the memory provider lets
// tests describe any set of screens. The program has one provider, made by
// its services object and handed to every surface that places a window.

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QList>
#include <optional>

struct ScreenInfo {
    QString name;
    QRectF frame; // y upwards
    QRectF visibleFrame; // without panels and docks (the work area), y upwards
    double safeAreaTop = 0; // the camera housing's height, 0 without one
    std::optional<QRectF> auxiliaryTopLeft; // menu strip left of the housing
    std::optional<QRectF> auxiliaryTopRight; // and right of it
    bool operator==(const ScreenInfo &) const = default;
};

// Conversion between the y-up space and the window system's y-down space.
// `base` is the y-down coordinate of the primary screen's bottom edge.
struct ScreenSpace {
    double base = 0;
    QPointF toWindowSystem(QPointF p) const { return {p.x(), base - p.y()}; }
    QPointF fromWindowSystem(QPointF p) const { return {p.x(), base - p.y()}; }
    QRectF toWindowSystem(const QRectF &r) const { return {r.x(), base - r.y() - r.height(), r.width(), r.height()}; }
    QRectF fromWindowSystem(const QRectF &r) const { return {r.x(), base - r.y() - r.height(), r.width(), r.height()}; }
};

class ScreenProvider {
public:
    virtual ~ScreenProvider() = default;
    // In the system's order; the first is the primary screen.
    virtual QList<ScreenInfo> screens() const = 0;
    // The screen that holds the active window, when there is one.
    virtual std::optional<int> mainScreenIndex() const = 0;
    virtual QPointF pointer() const = 0;
    virtual ScreenSpace space() const = 0;

    std::optional<ScreenInfo> mainScreen() const;
    // The first screen whose frame contains the pointer.
    std::optional<ScreenInfo> screenUnderPointer() const;
    // The screen that holds the largest part of the frame (none when it is on no screen).
    std::optional<ScreenInfo> screenMostOverlapping(const QRectF &frame) const;
};

// A program without a display has no screen: no list, no main screen, the
// pointer at the origin; a window placed on it is never shown.
class NoScreens : public ScreenProvider {
public:
    QList<ScreenInfo> screens() const override { return {}; }
    std::optional<int> mainScreenIndex() const override { return std::nullopt; }
    QPointF pointer() const override { return {}; }
    ScreenSpace space() const override { return {}; }
};
