#include "agent/views/AgentPanelPlacement.h"

#include <algorithm>

namespace agentplacement {
QPoint topRight(const QRect &available, const QSize &size)
{
    return {available.x() + available.width() - size.width() - kInset, available.y() + kInset};
}

QSize cardSize(const QSize &fitting)
{
    return {std::max(360, fitting.width()), std::max(90, fitting.height())};
}
} // namespace agentplacement
