#pragma once
// What the hover inspector reads of the element under the pointer, through
// the accessibility tree of the application that owns the window there: the
// hit test, the descent to the smallest element holding the point, and the
// element's fields, each read on its own (one failed read leaves only its
// own field empty). Runs where the tree may be read.

#include "screencontext/HoveredElementInfo.h"

#include "platform/desktop/AccessibleTree.h"

#include <QPointF>
#include <optional>

namespace hoverquery {

inline constexpr int kDescentDepth = 8;
inline constexpr int kWindowTitleSteps = 12;

// The smallest child (at most maxDepth levels down) whose frame holds the
// point; among equal areas the later child in the list.
NodeRef deepestElement(AccessibleTree &tree, const NodeRef &element, QPointF point, int maxDepth);
// The title of the nearest window at or above the element (at most maxSteps elements).
std::optional<QString> windowTitle(AccessibleTree &tree, const NodeRef &element, int maxSteps);
// The element of `pid` under the point with its fields filled in; none when
// the hit test finds nothing. appName, pid, the window chrome and the
// pointer are the caller's.
std::optional<HoveredElementInfo> inspectElement(AccessibleTree &tree, qint64 pid, QPointF point);

} // namespace hoverquery
