#include "meetings/views/MeetingNoticeRow.h"

#include "foundation/OutsideText.h"

#include "meetings/views/MeetingWidgets.h"
#include "settings/components/views/ComponentGlyphView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

MeetingNoticeRow::MeetingNoticeRow(std::function<bool(const QUrl &)> openUrl, QWidget *parent)
    : QWidget(parent), m_openUrl(std::move(openUrl))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor(255, 149, 0));
    setPalette(pal);
    // Drawn, not written: this desktop's fonts may have no such character.
    row->addWidget(new ComponentGlyphView(QStringLiteral("info.circle"), 13, QStringLiteral("Note"), this), 0,
                   Qt::AlignTop);
    m_message = meetingwidgets::text(QString(), 12, QFont::Normal, false, this);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_message->setObjectName(QStringLiteral("meeting-notice-message"));
    row->addWidget(m_message, 1);
    row->addSpacing(8);
    m_upgrade = new QPushButton(QStringLiteral("Upgrade"), this);
    m_upgrade->setObjectName(QStringLiteral("meeting-notice-upgrade"));
    row->addWidget(m_upgrade, 0, Qt::AlignTop);
    m_dismiss = new QToolButton(this);
    m_dismiss->setText(QStringLiteral("\u2715"));
    m_dismiss->setAutoRaise(true);
    m_dismiss->setAccessibleName(QStringLiteral("Dismiss"));
    m_dismiss->setToolTip(QStringLiteral("Dismiss"));
    row->addWidget(m_dismiss, 0, Qt::AlignTop);
    connect(m_upgrade, &QPushButton::clicked, this, [this] {
        if (m_url && m_openUrl)
            m_openUrl(*m_url);
    });
    connect(m_dismiss, &QToolButton::clicked, this, &MeetingNoticeRow::dismissed);
    setVisible(false);
}

void MeetingNoticeRow::setNotice(const std::optional<MeetingsStore::Notice> &notice)
{
    setVisible(notice.has_value());
    if (!notice)
        return;
    m_message->setText(outsidetext::wrappable(notice->message));
    m_url = notice->upgradeURL ? meetingrules::webLink(notice->upgradeURL->toString()) : std::nullopt;
    m_upgrade->setVisible(m_url.has_value());
}

#include "moc_MeetingNoticeRow.cpp"
