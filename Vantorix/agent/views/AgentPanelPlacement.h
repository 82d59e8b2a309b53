#pragma once
// Where the agent's floating panels go and how big the approval card is.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace agentplacement {
inline constexpr int kInset = 20;
// kInset inside the top right corner of the available area (y down).
QPoint topRight(const QRect &available, const QSize &size);
// The approval card: at least 360 wide and 90 high, else as its content needs.
QSize cardSize(const QSize &fitting);
} // namespace agentplacement
