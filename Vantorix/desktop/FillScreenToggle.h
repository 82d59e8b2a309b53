#pragma once
// The full-screen button's Shift+click: a window fills its screen's work area,
// and the next Shift+click puts back the frame it had, provided the window
// still fills the work area exactly; otherwise it fills again (saving its new
// frame).

#include <QRect>
#include <optional>

namespace fillscreen {

struct Step {
    QRect frame; // the frame to give the window
    std::optional<QRect> saved; // what to keep for the next toggle
};

Step toggle(const QRect &current, const QRect &workArea, const std::optional<QRect> &saved);

} // namespace fillscreen
