#pragma once
// A notification card's own borderless, non-activating panel on all desktops,
// as the card controller drives it. Frames are in the y-up global space.

#include "floatingbar/NotificationCard.h"

#include <QRectF>
#include <memory>

class CardSurface {
public:
    // Timing of an animation: the default ease, or the spring-back curve with
    // control points (0.2, 0.9) and (0.25, 1.15).
    enum class Curve { Default, SpringBack };

    virtual ~CardSurface() = default;
    virtual QRectF frame() const = 0;
    virtual void setFrame(const QRectF &frame) = 0;
    virtual double alpha() const = 0;
    virtual void setAlpha(double alpha) = 0;
    // Carries the panel to the frame (when given) and alpha over the duration;
    // a duration of 0 sets them at once.
    virtual void animate(std::optional<QRectF> frame, std::optional<double> alpha, int durationMs, Curve curve) = 0;
    virtual bool isVisible() const = 0;
    // Shown in front of every window without activating anything.
    virtual void orderFrontRegardless() = 0;
    virtual void dispose() = 0; // closed for good
};

class CardSurfaceFactory {
public:
    virtual ~CardSurfaceFactory() = default;
    virtual std::unique_ptr<CardSurface> makeCard(const NotificationCardContent &content,
                                                  const NotificationCardCallbacks &callbacks,
                                                  const NotificationCardSpec &spec) = 0;
};
