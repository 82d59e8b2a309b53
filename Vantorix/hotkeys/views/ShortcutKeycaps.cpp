#include "hotkeys/views/ShortcutKeycaps.h"

#include "hotkeys/views/Keycap.h"

#include <QHBoxLayout>

ShortcutKeycaps::ShortcutKeycaps(const VoiceHotkeyShortcut &shortcut, qreal size, QWidget *parent)
    : QWidget(parent), m_size(size), m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(3);
    setShortcut(shortcut);
}

void ShortcutKeycaps::setShortcut(const VoiceHotkeyShortcut &shortcut)
{
    m_shortcut = shortcut;
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString &label : shortcut.keycapLabels())
        m_layout->addWidget(new Keycap(label, m_size, this), 0, Qt::AlignVCenter);
    setAccessibleName(shortcut.displayString());
    updateGeometry();
}

QStringList ShortcutKeycaps::labels() const
{
    QStringList out;
    for (const Keycap *cap : findChildren<Keycap *>(QString(), Qt::FindDirectChildrenOnly))
        out << cap->label();
    return out;
}

#include "moc_ShortcutKeycaps.cpp"
