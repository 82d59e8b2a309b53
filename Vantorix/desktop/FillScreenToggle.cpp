#include "desktop/FillScreenToggle.h"

namespace fillscreen {

Step toggle(const QRect &current, const QRect &workArea, const std::optional<QRect> &saved)
{
    if (current == workArea && saved)
        return Step{*saved, std::nullopt};
    return Step{workArea, current};
}

} // namespace fillscreen
