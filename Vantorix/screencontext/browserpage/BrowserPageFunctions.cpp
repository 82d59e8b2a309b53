#include "screencontext/browserpage/BrowserPageFunctions.h"

#include "screencontext/browserpage/BrowserVerdicts.h"
#include "screencontext/core/NormalizedHost.h"

namespace browserpage {

namespace {
const QString kRole = QStringLiteral("AXRole");
const QString kWebArea = QStringLiteral("AXWebArea");
const QString kURL = QStringLiteral("AXURL");

bool isWebArea(AccessibleTree &tree, const NodeRef &element)
{
    const std::optional<QString> role = tree.text(element, kRole);
    return role && *role == kWebArea;
}
} // namespace

std::optional<QString> urlAttribute(AccessibleTree &tree, const NodeRef &element, const QString &attribute)
{
    const std::optional<QString> value = tree.text(element, attribute);
    if (!value || value->isEmpty() || !value->startsWith(QLatin1String("http")))
        return std::nullopt;
    return value;
}

NodeRef windowOf(AccessibleTree &tree, const NodeRef &element, qint64 pid)
{
    NodeRef current = element;
    for (int i = 0; current && i < kUpwardSteps; ++i) {
        const std::optional<QString> role = tree.text(current, kRole);
        if (role && (*role == QLatin1String("AXWindow") || *role == QLatin1String("AXSheet")))
            return current;
        current = tree.parent(current);
    }
    return tree.focusedWindow(pid);
}

std::optional<QString> pageHost(AccessibleTree &tree, const NodeRef &element, qint64 pid)
{
    NodeRef current = element;
    for (int i = 0; current && i < kUpwardSteps; ++i) {
        if (isWebArea(tree, current)) {
            if (const auto host = normalizedHost(urlAttribute(tree, current, kURL)))
                return host;
        }
        current = tree.parent(current);
    }
    const NodeRef window = element ? windowOf(tree, element, pid) : tree.focusedWindow(pid);
    if (!window)
        return std::nullopt;
    return normalizedHost(urlAttribute(tree, window, QStringLiteral("AXDocument")));
}

std::optional<QString> browserPageURL(BrowserVerdicts &verdicts, AccessibleTree &tree, const NodeRef &element,
                                      const RunningApplication &app)
{
    if (!verdicts.isWebBrowser(app))
        return std::nullopt;
    return pageHost(tree, element, app.pid);
}

std::optional<QString> webAreaURLAbove(AccessibleTree &tree, const NodeRef &element)
{
    std::optional<QString> found;
    NodeRef current = element;
    for (int i = 0; current && i < kUpwardSteps; ++i) {
        if (isWebArea(tree, current))
            if (auto url = urlAttribute(tree, current, kURL))
                found = url;
        current = tree.parent(current);
    }
    return found;
}

std::optional<QString> webAreaURLBelow(AccessibleTree &tree, const NodeRef &element, int limit)
{
    QList<NodeRef> level{element};
    int visits = 0;
    while (!level.isEmpty()) {
        QList<NodeRef> next;
        for (const NodeRef &node : std::as_const(level)) {
            if (++visits > limit)
                return std::nullopt;
            if (isWebArea(tree, node)) {
                if (auto url = urlAttribute(tree, node, kURL))
                    return url;
                continue; // a web area without an address is not searched further
            }
            if (const auto children = tree.children(node))
                next.append(children->mid(0, kChildrenPerElement));
        }
        if (visits >= limit)
            return std::nullopt;
        level = std::move(next);
    }
    return std::nullopt;
}

std::optional<QString> focusedDocumentURL(AccessibleTree &tree, qint64 pid)
{
    const NodeRef focused = tree.focusedElement(pid);
    NodeRef window = focused ? windowOf(tree, focused, pid) : NodeRef();
    if (!window)
        window = tree.focusedWindow(pid);
    if (!window)
        return focused ? webAreaURLAbove(tree, focused) : std::nullopt;
    if (auto document = urlAttribute(tree, window, QStringLiteral("AXDocument")))
        return document;
    if (focused)
        if (auto above = webAreaURLAbove(tree, focused))
            return above;
    return webAreaURLBelow(tree, window, kDownwardVisits);
}

} // namespace browserpage
