#include "settings/components/views/DayBarAccessible.h"

#include "settings/components/views/DayBarsSource.h"

#include <algorithm>

DayBarAccessible::DayBarAccessible(QWidget *chart, DayBarsSource &source, int index)
    : m_chart(chart), m_source(source), m_index(index)
{}

bool DayBarAccessible::isValid() const
{
    return m_chart && m_index < m_source.accessibleBarCount();
}

QWindow *DayBarAccessible::window() const
{
    return m_chart ? m_chart->window()->windowHandle() : nullptr;
}

QAccessibleInterface *DayBarAccessible::parent() const
{
    return m_chart ? QAccessible::queryAccessibleInterface(m_chart.data()) : nullptr;
}

QString DayBarAccessible::value() const
{
    return isValid() ? m_source.accessibleBarValue(m_index) : QString();
}

QString DayBarAccessible::text(QAccessible::Text t) const
{
    if (!isValid())
        return {};
    switch (t) {
    case QAccessible::Name:
        return m_source.accessibleBarName(m_index);
    case QAccessible::Value:
        return value();
    case QAccessible::Description:
    case QAccessible::Help:
        return m_source.accessibleBarHint(m_index);
    default:
        return {};
    }
}

QRect DayBarAccessible::rect() const
{
    if (!isValid())
        return {};
    const QRect local = m_source.accessibleBarRect(m_index);
    return QRect(m_chart->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::Role DayBarAccessible::role() const
{
    return m_source.accessibleBarsPress() ? QAccessible::Button : QAccessible::Graphic;
}

QAccessible::State DayBarAccessible::state() const
{
    QAccessible::State s;
    s.readOnly = true;
    if (!m_chart || !m_chart->isVisible())
        s.invisible = true;
    return s;
}

void *DayBarAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ActionInterface && m_source.accessibleBarsPress())
        return static_cast<QAccessibleActionInterface *>(this);
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return nullptr;
}

QStringList DayBarAccessible::actionNames() const
{
    return m_source.accessibleBarsPress() ? QStringList{pressAction()} : QStringList{};
}

void DayBarAccessible::doAction(const QString &actionName)
{
    if (actionName == pressAction() && isValid() && m_source.accessibleBarsPress())
        m_source.pressAccessibleBar(m_index);
}

void DayBarAccessible::selection(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

QString DayBarAccessible::text(int startOffset, int endOffset) const
{
    const QString v = value();
    startOffset = std::clamp(startOffset, 0, int(v.size()));
    endOffset = endOffset < 0 ? int(v.size()) : std::clamp(endOffset, startOffset, int(v.size()));
    return v.mid(startOffset, endOffset - startOffset);
}

int DayBarAccessible::characterCount() const
{
    return int(value().size());
}

QString DayBarAccessible::attributes(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}
