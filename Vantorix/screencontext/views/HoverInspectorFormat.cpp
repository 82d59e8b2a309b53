#include "screencontext/views/HoverInspectorFormat.h"

namespace hoverinspectorformat {

namespace {
QString point(QPointF p)
{
    return QStringLiteral("(%1, %2)").arg(qint64(p.x())).arg(qint64(p.y()));
}
} // namespace

QString rect(const QRectF &r)
{
    return QStringLiteral("%1 %2×%3").arg(point(r.topLeft())).arg(qint64(r.width())).arg(qint64(r.height()));
}

QStringList elementRows(const std::optional<HoveredElementInfo> &info)
{
    if (!info)
        return {QStringLiteral("Nothing under the pointer")};
    QStringList rows;
    rows << QStringLiteral("App: %1").arg(info->appName) << QStringLiteral("PID: %1").arg(info->pid)
         << QStringLiteral("Role: %1").arg(info->role) << QStringLiteral("Frame: %1").arg(rect(info->axFrame))
         << QStringLiteral("Mouse: %1").arg(point(info->mouseLocation));
    if (info->windowTitle)
        rows << QStringLiteral("Window: %1").arg(*info->windowTitle);
    if (info->windowChrome)
        rows << QStringLiteral("Window number: %1").arg(info->windowChrome->windowNumber);
    return rows;
}

QString eventRow(const RecentInputEvent &e)
{
    QString row = QStringLiteral("%1  %2  %3")
                      .arg(e.timestamp.toLocalTime().toString(QStringLiteral("hh:mm:ss.zzz")), e.kind,
                           point(e.location));
    if (!e.detail.isEmpty())
        row += QStringLiteral("  ") + e.detail;
    return row;
}

} // namespace hoverinspectorformat
