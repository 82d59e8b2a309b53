#include "settings/views/SettingsRow.h"

#include "settings/views/SettingsSwitch.h"
#include "settings/views/WrappedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

SettingsRow::SettingsRow(const QString &title, const QString &subtitle, bool on, QWidget *parent)
    : QWidget(parent), m_title(new QLabel(title, this)), m_subtitle(new WrappedLabel(subtitle, this)),
      m_switch(new SettingsSwitch(this))
{
    m_title->setTextFormat(Qt::PlainText);
    m_subtitle->setTextFormat(Qt::PlainText);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(14);
    titleFont.setWeight(QFont::Medium);
    m_title->setFont(titleFont);
    QFont subtitleFont = m_subtitle->font();
    subtitleFont.setPixelSize(12);
    m_subtitle->setFont(subtitleFont);
    m_subtitle->setForegroundRole(QPalette::PlaceholderText);
    m_switch->setChecked(on);
    m_switch->setAccessibleName(title);

    auto *text = new QVBoxLayout;
    text->setSpacing(3);
    text->setContentsMargins(0, 0, 0, 0);
    text->addWidget(m_title);
    text->addWidget(m_subtitle);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->addLayout(text, 1);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    connect(m_switch, &SettingsSwitch::toggled, this, &SettingsRow::toggled);
}

QString SettingsRow::title() const
{
    return m_title->text();
}

QString SettingsRow::subtitle() const
{
    return m_subtitle->text();
}

void SettingsRow::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
}

bool SettingsRow::isOn() const
{
    return m_switch->isChecked();
}

void SettingsRow::setOn(bool on)
{
    const QSignalBlocker quiet(m_switch);
    m_switch->setChecked(on);
}

#include "moc_SettingsRow.cpp"
