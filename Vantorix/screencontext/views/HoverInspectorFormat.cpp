#include "screencontext/views/HoverInspectorFormat.h"

#include "screencontext/InspectorValueText.h"

#include <cmath>

namespace hoverinspectorformat {

using inspectortext::point;
using inspectortext::wholeNumber;

QString rect(const QRectF &r)
{
    return QStringLiteral("%1 %2×%3").arg(point(r.topLeft()), wholeNumber(r.width()), wholeNumber(r.height()));
}

QRectF highlightFrame(const QRectF &axFrame, const QRect &screenFrame)
{
    // Beyond a million points no screen reaches; the painter's integer
    // rectangles must not be asked for such values.
    constexpr double kReach = 1e6;
    const double values[] = {axFrame.x(), axFrame.y(), axFrame.width(), axFrame.height()};
    for (double v : values)
        if (!std::isfinite(v) || std::abs(v) > kReach)
            return {};
    if (axFrame.width() <= 0 || axFrame.height() <= 0)
        return {};
    return axFrame.translated(-QPointF(screenFrame.topLeft()));
}

QPointF highlightLabelCentre(const QRectF &outline)
{
    return {outline.left() + 40, std::max(outline.top() - 10, 8.0)};
}

QString badge(bool enabled, bool frozen, bool hoveringSelf)
{
    if (frozen)
        return QStringLiteral("Frozen (F8)");
    if (hoveringSelf)
        return QStringLiteral("Sticky");
    return enabled ? QStringLiteral("Live") : QStringLiteral("Paused");
}

QString emptyText(bool enabled)
{
    return enabled ? QStringLiteral("Move the cursor over any UI element…") : QStringLiteral("Inspector is off");
}

namespace {
QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

void addIf(QList<Row> &rows, const QString &label, const std::optional<QString> &value)
{
    if (value)
        rows.append({label, *value, {}});
}

void addIf(QList<Row> &rows, const QString &label, const std::optional<bool> &value)
{
    if (value)
        rows.append({label, yesNo(*value), {}});
}
} // namespace

QString eventTime(const RecentInputEvent &event)
{
    return event.timestamp.toLocalTime().toString(QStringLiteral("HH:mm:ss.zzz"));
}

QList<Section> sections(const HoveredElementInfo &info, const QList<RecentInputEvent> &events)
{
    QList<Section> out;
    Section app{QStringLiteral("App"), {{QStringLiteral("Name"), info.appName, {}}}};
    addIf(app.rows, QStringLiteral("Bundle"), info.appBundleID);
    app.rows.append({QStringLiteral("PID"), QString::number(info.pid), {}});
    out.append(app);

    if (info.windowTitle || info.windowChrome) {
        Section window{QStringLiteral("Window"), {}};
        addIf(window.rows, QStringLiteral("AX title"), info.windowTitle);
        if (const auto &chrome = info.windowChrome) {
            addIf(window.rows, QStringLiteral("X11 title"), chrome->title);
            window.rows.append({QStringLiteral("Owner"),
                                QStringLiteral("%1 (pid %2)").arg(chrome->ownerName).arg(chrome->ownerPID),
                                {}});
            window.rows.append({QStringLiteral("Number"), QString::number(chrome->windowNumber), {}});
            window.rows.append({QStringLiteral("Layer"), QString::number(chrome->layer), {}});
            window.rows.append({QStringLiteral("Bounds"), rect(chrome->bounds), {}});
            if (chrome->alpha < 1)
                window.rows.append({QStringLiteral("Alpha"), QString::asprintf("%.2f", chrome->alpha), {}});
        }
        out.append(window);
    }

    Section element{QStringLiteral("Element"), {{QStringLiteral("Role"), info.role, {}}}};
    addIf(element.rows, QStringLiteral("Subrole"), info.subrole);
    addIf(element.rows, QStringLiteral("Role desc"), info.roleDescription);
    addIf(element.rows, QStringLiteral("Title"), info.title);
    addIf(element.rows, QStringLiteral("Identifier"), info.identifier);
    addIf(element.rows, QStringLiteral("Help"), info.help);
    addIf(element.rows, QStringLiteral("Description"), info.description);
    addIf(element.rows, QStringLiteral("URL"), info.url);
    addIf(element.rows, QStringLiteral("Parent"), info.parentRole);
    element.rows.append({QStringLiteral("Children"), QString::number(info.childrenCount), {}});
    out.append(element);

    out.append({QStringLiteral("Geometry (AX coords)"),
                {{QStringLiteral("Origin"), point(info.axFrame.topLeft()), {}},
                 {QStringLiteral("Size"),
                  wholeNumber(info.axFrame.width()) + QStringLiteral(" × ") + wholeNumber(info.axFrame.height()),
                  {}},
                 {QStringLiteral("Cursor"), point(info.mouseLocation), {}}}});

    Section state{QStringLiteral("State"), {}};
    addIf(state.rows, QStringLiteral("Enabled"), info.enabled);
    addIf(state.rows, QStringLiteral("Focused"), info.focused);
    addIf(state.rows, QStringLiteral("Selected"), info.selected);
    addIf(state.rows, QStringLiteral("Placeholder"), info.placeholder);
    out.append(state);

    if (info.value && !info.value->isEmpty())
        out.append({QStringLiteral("Value"), {{QString(), *info.value, {}}}});
    if (!info.actions.isEmpty())
        out.append({QStringLiteral("Actions"), {{QString(), info.actions.join(QStringLiteral(", ")), {}}}});
    if (!events.isEmpty()) {
        Section log{QStringLiteral("Recent events (%1)").arg(events.size()), {}};
        for (const RecentInputEvent &e : events.mid(0, kShownRecentEvents))
            log.rows.append({eventTime(e), e.kind, e.detail});
        out.append(log);
    }
    Section attributes{QStringLiteral("All attributes (%1)").arg(info.allAttributes.size()), {}};
    for (const auto &[name, value] : info.allAttributes)
        attributes.rows.append({name, value, {}});
    out.append(attributes);
    return out;
}

QString copyReport(const HoveredElementInfo &info)
{
    QStringList lines;
    QString app = QStringLiteral("App: ") + info.appName;
    if (info.appBundleID)
        app += QStringLiteral(" (") + *info.appBundleID + QLatin1Char(')');
    lines << app + QStringLiteral(" pid=") + QString::number(info.pid);
    lines << QStringLiteral("Role: ") + info.role + (info.subrole ? QStringLiteral(" / ") + *info.subrole : QString());
    const auto add = [&lines](const char *label, const std::optional<QString> &value) {
        if (value)
            lines << QString::fromLatin1(label) + *value;
    };
    add("Title: ", info.title);
    add("Identifier: ", info.identifier);
    add("Description: ", info.description);
    add("Help: ", info.help);
    add("Value: ", info.value);
    const QRectF &f = info.axFrame;
    lines << QStringLiteral("Frame: %1,%2 %3×%4")
                 .arg(wholeNumber(f.x()), wholeNumber(f.y()), wholeNumber(f.width()), wholeNumber(f.height()));
    if (!info.actions.isEmpty())
        lines << QStringLiteral("Actions: ") + info.actions.join(QStringLiteral(", "));
    lines << QString() << QStringLiteral("All attributes:");
    for (const auto &[name, value] : info.allAttributes)
        lines << QStringLiteral("  ") + name + QStringLiteral(" = ") + value;
    return lines.join(QLatin1Char('\n'));
}

} // namespace hoverinspectorformat
