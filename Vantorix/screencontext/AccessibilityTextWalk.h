#pragma once
// The visible text of one application through its accessibility tree, and
// the filters that keep a browser's own interface words out of captured text.
// Free of state; the walks run where the tree may be read (the accessibility
// service's thread).

#include "platform/desktop/AccessibleTree.h"

#include <QString>
#include <optional>

namespace textwalk {

// Depth of the window is 0; an element at kMaxDepth or deeper gives nothing.
inline constexpr int kMaxDepth = 20;

// The application name contains a browser's name (case-sensitive).
bool isBrowserApplication(const QString &appName);
// A browser's utility window ("Bookmarks", "DevTools" …).
bool isBrowserChromeTitle(const QString &text, const QString &appName);
// A browser's interface word inside the text ("Back", "Search", "More" …).
bool isBrowserUIText(const QString &text, const QString &appName);
// Recognised text without a browser's interface lines.
QString cleanOCRText(const QString &text, const QString &appName);

// The text of every window of the application, blank lines between windows;
// none when nothing was read. The tree's stalled() says whether it gave up.
std::optional<QString> accessibilityText(AccessibleTree &tree, qint64 pid, const QString &appName);
std::optional<QString> elementText(AccessibleTree &tree, const NodeRef &element, const QString &appName, int depth);
// The lines of a web area's, document's or group's direct children.
std::optional<QString> structuredText(AccessibleTree &tree, const NodeRef &element, const QString &appName);

} // namespace textwalk
