#pragma once
// The page a web browser shows, read from its accessibility tree alone: the
// normalised host of the page that holds an element, the frontmost browser's
// host, and the full address of the focused document. Every walk is bounded
// (64 elements up; 500 visits and 40 children per element down). Run them
// where the tree may be read (Accessibility::readTree).

#include "platform/FrontmostApplication.h"
#include "platform/desktop/AccessibleTree.h"

#include <QString>
#include <optional>

class BrowserVerdicts;

namespace browserpage {

inline constexpr int kUpwardSteps = 64;
inline constexpr int kDownwardVisits = 500;
inline constexpr int kChildrenPerElement = 40;

// The attribute when it is an http or https address.
std::optional<QString> urlAttribute(AccessibleTree &tree, const NodeRef &element, const QString &attribute);
// The window of an element: its nearest ancestor (or itself) that is a window,
// else the application's focused window.
NodeRef windowOf(AccessibleTree &tree, const NodeRef &element, qint64 pid);
// The host of the nearest web area above the element that carries an address,
// else of its window's document. The caller has checked that the application
// is a browser (no read is made otherwise).
std::optional<QString> pageHost(AccessibleTree &tree, const NodeRef &element, qint64 pid);
// The host of the page holding the element when the application is a
// browser; for any other application nothing, without reading its tree.
std::optional<QString> browserPageURL(BrowserVerdicts &verdicts, AccessibleTree &tree, const NodeRef &element,
                                      const RunningApplication &app);
// The address of the outermost web area above the element.
std::optional<QString> webAreaURLAbove(AccessibleTree &tree, const NodeRef &element);
// The first web area with an address below the element, breadth first.
std::optional<QString> webAreaURLBelow(AccessibleTree &tree, const NodeRef &element, int limit);
// The full address of the page in the application's focused window.
std::optional<QString> focusedDocumentURL(AccessibleTree &tree, qint64 pid);

} // namespace browserpage
