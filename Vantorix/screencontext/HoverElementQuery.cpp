#include "screencontext/HoverElementQuery.h"

#include "screencontext/InspectorValueText.h"

#include <limits>

namespace hoverquery {

namespace {
const QStringList kInspectorReads = {QStringLiteral("AXRole"),       QStringLiteral("AXTitle"),
                                     QStringLiteral("AXValue"),      QStringLiteral("AXDescription"),
                                     QStringLiteral("AXIdentifier"), QStringLiteral("AXRoleDescription"),
                                     QStringLiteral("AXURL"),        QStringLiteral("AXPlaceholderValue"),
                                     QStringLiteral("AXEnabled"),    QStringLiteral("AXFrame"),
                                     QStringLiteral("AXChildren"),   QStringLiteral("AXParent"),
                                     QStringLiteral("AXActions")};

std::optional<QString> textRule(AccessibleTree &tree, const NodeRef &element, const QString &attribute)
{
    std::optional<QString> value = tree.text(element, attribute);
    if (!value || value->isEmpty())
        return std::nullopt;
    return value;
}
} // namespace

NodeRef deepestElement(AccessibleTree &tree, const NodeRef &element, QPointF point, int maxDepth)
{
    NodeRef current = element;
    if (maxDepth <= 0)
        return current;
    for (int level = 0; level < maxDepth;) {
        const std::optional<QList<NodeRef>> children = tree.children(current);
        if (!children || children->isEmpty())
            return current;
        tree.prefetch(*children, {QStringLiteral("AXFrame")});
        NodeRef best;
        double bestArea = std::numeric_limits<double>::max();
        for (auto it = children->crbegin(); it != children->crend(); ++it) {
            const std::optional<QRectF> frame = tree.frame(*it);
            if (!frame || !frame->contains(point))
                continue;
            const double area = frame->width() * frame->height();
            if (area < bestArea) {
                bestArea = area;
                best = *it;
            }
        }
        if (!best)
            return current;
        current = best;
        ++level;
    }
    return current;
}

std::optional<QString> windowTitle(AccessibleTree &tree, const NodeRef &element, int maxSteps)
{
    NodeRef current = element;
    for (int i = 0; current && i < maxSteps; ++i) {
        const std::optional<QString> role = tree.text(current, QStringLiteral("AXRole"));
        if (role && *role == QLatin1String("AXWindow"))
            return textRule(tree, current, QStringLiteral("AXTitle"));
        current = tree.parent(current);
    }
    return std::nullopt;
}

std::optional<HoveredElementInfo> inspectElement(AccessibleTree &tree, qint64 pid, QPointF point)
{
    const NodeRef hit = tree.elementAt(pid, point.toPoint());
    if (!hit)
        return std::nullopt;
    // The fields of the element hit, read together; most often it is the
    // element the descent ends on.
    tree.prefetch({hit}, kInspectorReads);
    const NodeRef element = deepestElement(tree, hit, point, kDescentDepth);
    if (element != hit)
        tree.prefetch({element}, kInspectorReads);
    HoveredElementInfo info;
    info.pid = pid;
    const auto text = [&](const char *attribute) { return textRule(tree, element, QString::fromLatin1(attribute)); };
    info.role = text("AXRole").value_or(QStringLiteral("AXUnknown"));
    info.subrole = text("AXSubrole");
    info.title = text("AXTitle");
    info.value = text("AXValue");
    info.description = text("AXDescription");
    info.help = text("AXHelp");
    info.identifier = text("AXIdentifier");
    info.roleDescription = text("AXRoleDescription");
    info.placeholder = text("AXPlaceholderValue");
    info.url = text("AXURL");
    info.enabled = tree.flag(element, QStringLiteral("AXEnabled"));
    info.focused = tree.flag(element, QStringLiteral("AXFocused"));
    info.selected = tree.flag(element, QStringLiteral("AXSelected"));
    const std::optional<QRectF> frame = tree.frame(element);
    info.axFrame = frame ? *frame : QRectF(point, QSizeF(0, 0));
    if (const auto children = tree.children(element))
        info.childrenCount = int(children->size());
    if (const NodeRef parent = tree.parent(element))
        info.parentRole = textRule(tree, parent, QStringLiteral("AXRole"));
    for (const auto &[name, value] : tree.attributes(element))
        info.allAttributes.append({name, inspectortext::describeAXValue(value)});
    info.actions = tree.actions(element);
    info.mouseLocation = point;
    info.windowTitle = windowTitle(tree, element, kWindowTitleSteps);
    return info;
}

} // namespace hoverquery
