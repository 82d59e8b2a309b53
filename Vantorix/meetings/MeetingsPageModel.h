#pragma once
// The Meetings page: the store's meetings filtered by the search, which of
// the five states shows (first load, list, empty, load problem, no match),
// the refresh, and the new meeting sheet asked for by the page's button or
// by the call detector (a pending asked call, taken once).

#include "api/MeetingRecords.h"
#include "meetings/core/MeetingsRequest.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class MeetingsStore;

class MeetingsPageModel : public QObject {
    Q_OBJECT
public:
    // Unreadable: nothing to show because every meeting of the list came in a
    // form that could not be read.
    enum class State { FirstLoad, List, Empty, LoadProblem, Unreadable, NoMatch };

    // toast: shows a short success notice of the window ("Notes copied").
    MeetingsPageModel(MeetingsStore &store, std::function<void(const QString &)> toast, QObject *parent = nullptr);

    MeetingsStore &store() const { return m_store; }
    QString searchText() const { return m_search; }
    void setSearchText(const QString &text);
    QList<VantorixMeeting> filtered() const;
    State state() const;
    QString emptyTitle() const;
    QString emptyMessage() const;
    bool canRefresh() const;

    // The page is on screen / left the screen: the list is polled meanwhile.
    void shown();
    void hidden();
    // Refreshes the list, then the calendar.
    void refresh();
    // The "New meeting" button: the sheet without an asked call.
    void newMeeting();
    // A request of the navigation; an asked call opens the sheet for it.
    void open(const MeetingsRequest &request);
    // The asked call waiting for the page, taken once (empty: none).
    QString takePendingAskedCall();
    bool hasPendingAskedCall() const { return !m_pendingAskedCall.isEmpty(); }
    // The detail view copied something ("Notes", "Transcript").
    void copied(const QString &what);

Q_SIGNALS:
    void changed();
    // The new meeting sheet, for that call (empty: none).
    void newMeetingRequested(const QString &askedCall);

private:
    MeetingsStore &m_store;
    std::function<void(const QString &)> m_toast;
    QString m_search;
    QString m_pendingAskedCall;
    bool m_shown = false;
};
