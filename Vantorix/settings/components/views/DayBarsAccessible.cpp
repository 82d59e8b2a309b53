#include "settings/components/views/DayBarsAccessible.h"

#include "settings/components/views/DayBarAccessible.h"
#include "settings/components/views/DayBarsSource.h"

namespace {

QAccessibleInterface *dayBarsAccessibleFactory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    auto *source = dynamic_cast<DayBarsSource *>(object);
    if (!widget || !source)
        return nullptr;
    return new DayBarsAccessible(widget, *source, source->accessibleChartRole());
}

} // namespace

DayBarsAccessible::DayBarsAccessible(QWidget *widget, DayBarsSource &source, QAccessible::Role role)
    : QAccessibleWidget(widget, role), m_source(source)
{}

DayBarsAccessible::~DayBarsAccessible()
{
    for (QAccessible::Id id : std::as_const(m_bars))
        QAccessible::deleteAccessibleInterface(id);
}

void DayBarsAccessible::installFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(dayBarsAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void DayBarsAccessible::barsChanged(QWidget *widget)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(widget, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

int DayBarsAccessible::widgetChildren() const
{
    return QAccessibleWidget::childCount();
}

void DayBarsAccessible::trim() const
{
    const int bars = std::max(0, m_source.accessibleBarCount());
    while (m_bars.size() > bars)
        QAccessible::deleteAccessibleInterface(m_bars.takeLast());
}

QAccessibleInterface *DayBarsAccessible::bar(int index) const
{
    trim();
    if (index < 0 || index >= m_source.accessibleBarCount())
        return nullptr;
    while (m_bars.size() <= index)
        m_bars << QAccessible::registerAccessibleInterface(
            new DayBarAccessible(widget(), m_source, int(m_bars.size())));
    return QAccessible::accessibleInterface(m_bars.at(index));
}

int DayBarsAccessible::childCount() const
{
    return widgetChildren() + std::max(0, m_source.accessibleBarCount());
}

QAccessibleInterface *DayBarsAccessible::child(int index) const
{
    const int own = widgetChildren();
    return index < own ? QAccessibleWidget::child(index) : bar(index - own);
}

int DayBarsAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    trim();
    for (qsizetype i = 0; i < m_bars.size(); ++i)
        if (QAccessible::accessibleInterface(m_bars.at(i)) == child)
            return widgetChildren() + int(i);
    return QAccessibleWidget::indexOfChild(child);
}

QAccessibleInterface *DayBarsAccessible::childAt(int x, int y) const
{
    const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
    for (int i = 0; i < m_source.accessibleBarCount(); ++i)
        if (m_source.accessibleBarRect(i).contains(local))
            return bar(i);
    return QAccessibleWidget::childAt(x, y);
}
