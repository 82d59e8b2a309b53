#pragma once
// The Meetings page of the desktop window: header with search, refresh and
// "New meeting", the recording banner, then the spinner, the cards or the
// empty state. Opens the new meeting sheet and the detail view.

#include "meetings/MeetingsPageModel.h"
#include "meetings/MeetingsViewServices.h"
#include "meetings/views/MeetingDetailView.h"
#include "meetings/views/NewMeetingSheet.h"

#include <QPointer>
#include <QWidget>

class CallRecordingBanner;
class HeaderIconButton;
class MeetingHistoryCard;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SearchIconField;

class MeetingsPage : public QWidget {
    Q_OBJECT
public:
    MeetingsPage(MeetingsPageModel &model, const MeetingsViewServices &services, QWidget *parent = nullptr);
    ~MeetingsPage() override;

    QPushButton *newMeetingButton() const { return m_new; }
    HeaderIconButton *refreshButton() const { return m_refresh; }
    SearchIconField *search() const { return m_search; }
    QLabel *emptyTitle() const { return m_emptyTitle; }
    QLabel *emptyMessage() const { return m_emptyMessage; }
    QList<MeetingHistoryCard *> cards() const { return m_cards; }
    NewMeetingSheet *newMeetingSheet() const { return m_sheet; }
    MeetingDetailView *detailView() const { return m_detail; }
    CallRecordingBanner *banner() const { return m_banner; }

    // What the refreshes of the list have done so far: cards made, and cards
    // put at another place of the layout.
    struct Work {
        int cardsMade = 0;
        int cardsMoved = 0;
    };
    Work work() const { return m_work; }

    void openNewMeeting(const QString &askedCall);
    void openDetail(const VantorixMeeting &meeting);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void takeAskedCall();

    MeetingsPageModel &m_model;
    const MeetingsViewServices &m_s;
    SearchIconField *m_search;
    HeaderIconButton *m_refresh;
    QPushButton *m_new;
    CallRecordingBanner *m_banner;
    QWidget *m_spinner;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    QWidget *m_empty;
    QLabel *m_emptyTitle;
    QLabel *m_emptyMessage;
    QList<MeetingHistoryCard *> m_cards;
    QPointer<NewMeetingSheet> m_sheet;
    QPointer<MeetingDetailView> m_detail;
    Work m_work;
};
