#pragma once
// The floating chat's drop target at the bottom of the screen: a click-through
// panel whose circle is highlighted while the pointer is near.

#include "floatingbar/FloatingPanel.h"

#include <functional>

class TrashPanel : public FloatingPanel {
public:
    virtual void setActive(bool active) = 0;
    virtual double alpha() const = 0;
    virtual void setAlpha(double alpha) = 0;
    // Fades to the opacity over the time (ease-out); done runs at the end.
    virtual void fadeTo(double alpha, int durationMs, std::function<void()> done = {}) = 0;
};
