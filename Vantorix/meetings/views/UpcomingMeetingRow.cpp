#include "meetings/views/UpcomingMeetingRow.h"

#include "foundation/DetachedTask.h"
#include "meetings/core/MeetingsStore.h"
#include "meetings/views/MeetingNoticeRow.h"
#include "meetings/views/MeetingStatusLabel.h"
#include "meetings/views/MeetingWidgets.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

UpcomingMeetingRow::UpcomingMeetingRow(const MeetingsViewServices &services, const VantorixUpcomingMeeting &event,
                                       QWidget *parent)
    : QWidget(parent), m_s(services), m_event(event)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 9, 0, 9);
    row->setSpacing(12);
    auto *info = new QVBoxLayout;
    info->setSpacing(3);
    info->addWidget(meetingwidgets::line(event.title, 13, QFont::Medium, false, this));
    m_details = meetingwidgets::line(QString(), 11, QFont::Normal, true, this);
    info->addWidget(m_details);
    row->addLayout(info, 1);
    m_status = new MeetingStatusLabel(this);
    row->addWidget(m_status);
    m_action = new QPushButton(this);
    row->addWidget(m_action);
    connect(m_action, &QPushButton::clicked, this, [this] {
        if (meetingrules::upcomingAction(m_event).stops && m_event.meeting)
            startDetached(m_s.store.stop(*m_event.meeting), QStringLiteral("[UpcomingMeetingRow] stop"));
        else
            startDetached(m_s.store.sendNotetakerTo(m_event), QStringLiteral("[UpcomingMeetingRow] record"));
    });
    connect(&m_s.store, &MeetingsStore::changed, this, &UpcomingMeetingRow::refresh);
    refresh();
}

void UpcomingMeetingRow::refresh()
{
    m_details->setText(meetingrules::upcomingDetails(m_event, m_s.labels()));
    const meetingrules::UpcomingAction action = meetingrules::upcomingAction(m_event);
    m_status->setVisible(action.statusLabel);
    if (action.statusLabel && m_event.meeting)
        m_status->setAppearance(meetingrules::statusAppearance(*m_event.meeting, m_s.store.callRecordings().session()));
    m_action->setVisible(!action.button.isEmpty());
    m_action->setText(action.button);
    const QString key = action.stops && m_event.meeting ? m_event.meeting->id : m_event.id();
    m_action->setEnabled(!m_s.store.isBusy(key));
}

#include "moc_UpcomingMeetingRow.cpp"
