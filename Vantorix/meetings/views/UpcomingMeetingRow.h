#pragma once
// One upcoming calendar meeting in the new meeting sheet: title, when, the
// platform and how many people; the one action that fits its notetaker.

#include "api/MeetingRecords.h"
#include "meetings/MeetingsViewServices.h"

#include <QWidget>

class MeetingStatusLabel;
class QLabel;
class QPushButton;

class UpcomingMeetingRow : public QWidget {
    Q_OBJECT
public:
    UpcomingMeetingRow(const MeetingsViewServices &services, const VantorixUpcomingMeeting &event,
                       QWidget *parent = nullptr);
    QLabel *detailsLabel() const { return m_details; }
    QPushButton *actionButton() const { return m_action; }
    MeetingStatusLabel *statusLabel() const { return m_status; }

private:
    void refresh();

    const MeetingsViewServices &m_s;
    VantorixUpcomingMeeting m_event;
    QLabel *m_details;
    MeetingStatusLabel *m_status;
    QPushButton *m_action;
};
