#include "settings/views/SettingsSection.h"

#include "settings/views/SettingsCard.h"

#include <QFont>
#include <QLabel>
#include <QVBoxLayout>

SettingsSection::SettingsSection(const QString &title, QWidget *parent)
    : QWidget(parent), m_titleText(title), m_title(new QLabel(title.toUpper(), this)), m_card(new SettingsCard(this)),
      m_layout(new QVBoxLayout(this))
{
    m_title->setTextFormat(Qt::PlainText);
    QFont font = m_title->font();
    font.setPixelSize(13);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    m_title->setFont(font);
    m_title->setForegroundRole(QPalette::PlaceholderText);
    m_title->setContentsMargins(4, 0, 0, 0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(16);
    m_layout->addWidget(m_title);
    m_layout->addWidget(m_card);
}

QString SettingsSection::title() const
{
    return m_titleText;
}

void SettingsSection::setContent(QWidget *content)
{
    if (m_content) {
        m_card->body()->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = content;
    if (content) {
        m_card->body()->addWidget(content);
        if (isVisible())
            content->show(); // at once, not when the event loop next runs
    }
}

#include "moc_SettingsSection.cpp"
