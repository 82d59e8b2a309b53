#pragma once
// The new meeting sheet (window-modal): the link field and its hint, the
// store's notice, "Send notetaker", "Record on this computer" and the calendar.

#include "meetings/MeetingsViewServices.h"
#include "meetings/NewMeetingSheetModel.h"

#include <QDialog>

class MeetingNoticeRow;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class NewMeetingSheet : public QDialog {
    Q_OBJECT
public:
    NewMeetingSheet(const MeetingsViewServices &services, const QString &askedCall, QWidget *parent = nullptr);
    NewMeetingSheetModel &model() { return m_model; }
    QLineEdit *linkField() const { return m_link; }
    QLabel *hintLabel() const { return m_hint; }
    QPushButton *sendButton() const { return m_send; }
    QPushButton *recordButton() const { return m_record; }
    MeetingNoticeRow *noticeRow() const { return m_notice; }
    QWidget *calendarPart() const { return m_calendar; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void rebuildCalendar();
    void fitToContent();

    const MeetingsViewServices &m_s;
    NewMeetingSheetModel m_model;
    QLineEdit *m_link;
    QLabel *m_hint;
    MeetingNoticeRow *m_notice;
    QPushButton *m_send;
    QPushButton *m_record;
    QWidget *m_calendar;
    QVBoxLayout *m_calendarLayout;
    QList<VantorixUpcomingMeeting> m_shownRows;
    int m_shownForm = -1;
    bool m_appeared = false;
};
