#include "audio/views/AudioQualityRowAccessible.h"

#include "audio/views/AudioQualitySettingsSection.h"

#include <QWidget>

AudioQualityRowAccessible::AudioQualityRowAccessible(AudioQualitySettingsSection *section, int row)
    : m_section(section), m_row(row)
{}

bool AudioQualityRowAccessible::isValid() const
{
    return m_section && m_row >= 0 && m_row < audioquality::allCases().size();
}

QWindow *AudioQualityRowAccessible::window() const
{
    return m_section ? m_section->window()->windowHandle() : nullptr;
}

QAccessibleInterface *AudioQualityRowAccessible::parent() const
{
    return m_section ? QAccessible::queryAccessibleInterface(m_section.data()) : nullptr;
}

QString AudioQualityRowAccessible::text(QAccessible::Text t) const
{
    if (!isValid())
        return {};
    const AudioQualityPreset preset = audioquality::allCases().at(m_row);
    switch (t) {
    case QAccessible::Name:
        return audioquality::title(preset);
    case QAccessible::Description:
        return audioquality::description(preset) + QStringLiteral(", ") + audioquality::sizeLine(preset);
    default:
        return {};
    }
}

QRect AudioQualityRowAccessible::rect() const
{
    if (!isValid())
        return {};
    const QRect row = m_section->rowRect(m_row);
    return QRect(m_section->mapToGlobal(row.topLeft()), row.size());
}

QAccessible::State AudioQualityRowAccessible::state() const
{
    QAccessible::State s;
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    s.checkable = true;
    s.checked = m_section->isRowSelected(m_row);
    s.invisible = !m_section->isVisible();
    s.disabled = !m_section->isEnabled();
    return s;
}

void *AudioQualityRowAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

QStringList AudioQualityRowAccessible::actionNames() const
{
    if (!isValid() || !m_section->isEnabled())
        return {};
    return {pressAction()};
}

void AudioQualityRowAccessible::doAction(const QString &actionName)
{
    if (actionName == pressAction() && isValid() && m_section->isEnabled())
        m_section->selectRow(m_row);
}
