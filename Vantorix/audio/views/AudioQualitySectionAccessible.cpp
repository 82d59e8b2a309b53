#include "audio/views/AudioQualitySectionAccessible.h"

#include "audio/views/AudioQualityRowAccessible.h"
#include "audio/views/AudioQualitySettingsSection.h"

namespace {
QAccessibleInterface *audioQualitySectionAccessibleFactory(const QString &, QObject *object)
{
    if (auto *section = qobject_cast<AudioQualitySettingsSection *>(object))
        return new AudioQualitySectionAccessible(section);
    return nullptr;
}
} // namespace

AudioQualitySectionAccessible::AudioQualitySectionAccessible(AudioQualitySettingsSection *section)
    : QAccessibleWidget(section, QAccessible::Grouping, QStringLiteral("Audio quality"))
{
    for (int i = 0; i < audioquality::allCases().size(); ++i)
        m_rows.append(QAccessible::registerAccessibleInterface(new AudioQualityRowAccessible(section, i)));
}

AudioQualitySectionAccessible::~AudioQualitySectionAccessible()
{
    for (const QAccessible::Id id : std::as_const(m_rows))
        QAccessible::deleteAccessibleInterface(id);
}

void AudioQualitySectionAccessible::installFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(audioQualitySectionAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

QString AudioQualitySectionAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name:
        return QStringLiteral("Audio quality");
    case QAccessible::Description:
        return AudioQualitySettingsSection::explanation();
    default:
        return QAccessibleWidget::text(t);
    }
}

int AudioQualitySectionAccessible::childCount() const
{
    return int(m_rows.size());
}

QAccessibleInterface *AudioQualitySectionAccessible::child(int index) const
{
    if (index < 0 || index >= m_rows.size())
        return nullptr;
    return QAccessible::accessibleInterface(m_rows.at(index));
}

int AudioQualitySectionAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (QAccessible::accessibleInterface(m_rows.at(i)) == child)
            return i;
    return -1;
}

QAccessibleInterface *AudioQualitySectionAccessible::childAt(int x, int y) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (QAccessibleInterface *row = child(i); row && row->rect().contains(x, y))
            return row;
    return nullptr;
}
