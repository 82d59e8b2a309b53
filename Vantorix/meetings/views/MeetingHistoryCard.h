#pragma once
// One meeting of the page's list: date and platform, length, status, title,
// a preview, the next steps' count and, under the pointer, the button that
// cancels the notetaker or stops the recording. A click opens the meeting.

#include "api/MeetingRecords.h"
#include "meetings/MeetingsViewServices.h"

#include <QWidget>

class MeetingStatusLabel;
class QLabel;
class QPushButton;

class MeetingHistoryCard : public QWidget {
    Q_OBJECT
public:
    MeetingHistoryCard(const MeetingsViewServices &services, const VantorixMeeting &meeting, QWidget *parent = nullptr);
    const VantorixMeeting &meeting() const { return m_meeting; }
    void setMeeting(const VantorixMeeting &meeting);
    void setHovered(bool hovered);
    QPushButton *stopButton() const { return m_stop; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    QLabel *dateLabel() const { return m_date; }
    QLabel *durationLabel() const { return m_duration; }
    MeetingStatusLabel *statusLabel() const { return m_status; }

Q_SIGNALS:
    void openRequested(const VantorixMeeting &meeting);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    const MeetingsViewServices &m_s;
    VantorixMeeting m_meeting;
    bool m_hovered = false;
    QLabel *m_date;
    QLabel *m_duration;
    MeetingStatusLabel *m_status;
    QLabel *m_title;
    QLabel *m_subtitle;
    QLabel *m_steps;
    QPushButton *m_stop;
};
