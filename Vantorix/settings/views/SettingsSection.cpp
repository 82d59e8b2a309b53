#include "settings/views/SettingsSection.h"

#include <QFont>
#include <QLabel>
#include <QVBoxLayout>

SettingsSection::SettingsSection(const QString &title, QWidget *parent)
    : QWidget(parent), m_title(new QLabel(title, this)), m_layout(new QVBoxLayout(this))
{
    m_title->setTextFormat(Qt::PlainText);
    QFont font = m_title->font();
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    m_title->setFont(font);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(10);
    m_layout->addWidget(m_title);
}

QString SettingsSection::title() const
{
    return m_title->text();
}

void SettingsSection::setContent(QWidget *content)
{
    if (m_content) {
        m_layout->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = content;
    if (content) {
        m_layout->addWidget(content);
        if (isVisible())
            content->show(); // at once, not when the event loop next runs
    }
}

#include "moc_SettingsSection.cpp"
