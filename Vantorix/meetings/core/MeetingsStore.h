#pragma once
// The one model of the meetings feature: the upcoming calendar meetings, the
// meeting list, the notetaker settings, the actions under way (busy keys) and
// the one notice a failed action leaves. It runs every change against the
// meetings API, keeps the calendar list fresh in a background loop (every
// 600 s while the service joins calendar meetings by itself, else every
// 3600 s) and, while the Meetings page shows, polls the list (15 s while a
// meeting joins, records or is transcribed, else 60 s).
//
// Lives on the main thread; every state change is announced by changed().

#include "api/MeetingRecords.h"
#include "meetings/core/CallRecordings.h"
#include "meetings/core/RefreshRun.h"

#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <QCoroTask>

class APIService;
class Scheduler;
class UserDefaults;

class MeetingsStore : public QObject {
    Q_OBJECT
public:
    struct Notice {
        QString message;
        std::optional<QUrl> upgradeURL;
        bool operator==(const Notice &) const = default;
    };

    struct Services {
        APIService &api;
        // "is_connected_to_webapp" and the verbose switch, read at each use.
        std::function<UserDefaults &()> settings;
        Scheduler &scheduler;
        // The chosen transcription model (none when unset) and the dictation
        // languages, read at each call.
        std::function<std::optional<QString>()> model;
        std::function<QStringList()> languages;
    };

    static inline const QString kLinkKey = QStringLiteral("link");
    static constexpr qint64 kAutoJoinRefreshMs = 600 * 1000;
    static constexpr qint64 kCalendarRefreshMs = 3600 * 1000;
    static constexpr qint64 kBusyPollMs = 15 * 1000;
    static constexpr qint64 kQuietPollMs = 60 * 1000;
    static constexpr int kListLimit = 50;
    static inline const QString kSignInText = QStringLiteral("Sign in to Vantorix to record meetings.");
    static inline const QString kUnreachableText = QStringLiteral(
        "Vantorix could not reach the server. Check your connection and try again.");

    explicit MeetingsStore(Services services, QObject *parent = nullptr);
    ~MeetingsStore() override;

    // ---- State --------------------------------------------------------------------
    const QList<VantorixUpcomingMeeting> &upcoming() const { return m_upcoming; }
    const std::optional<VantorixCalendarConnections> &calendars() const { return m_calendars; }
    const QList<VantorixMeeting> &meetings() const { return m_meetings; }
    bool hasLoadedMeetings() const { return m_hasLoadedMeetings; }
    const std::optional<QString> &loadProblem() const { return m_loadProblem; }
    // Records of the last list that could not be read (left out of meetings()).
    int unreadableMeetings() const { return m_unreadableMeetings; }
    const std::optional<VantorixMeetingEffectiveSettings> &settings() const { return m_settings; }
    bool isLoadingUpcoming() const { return m_upcomingRun != nullptr; }
    bool isLoadingMeetings() const { return m_meetingsRun != nullptr; }
    const QSet<QString> &busy() const { return m_busy; }
    bool isBusy(const QString &key) const { return m_busy.contains(key); }
    const std::optional<Notice> &notice() const { return m_notice; }
    void setNotice(std::optional<Notice> notice);
    bool autoJoin() const { return m_autoJoin; }

    // The calls recorded on this computer (nothing recorded until the call
    // capture installs its own; not owned, none: back to nothing).
    CallRecordings &callRecordings() const { return *m_recordings; }
    void setCallRecordings(CallRecordings *recordings);

    // ---- Loading ------------------------------------------------------------------
    // Signed out: nothing. A refresh asked while one runs asks for one more
    // after it and returns when that one has ended.
    QCoro::Task<void> refreshUpcoming();
    QCoro::Task<void> refreshMeetings();
    QCoro::Task<void> refreshSettings();
    // Writes the changed fields, then reads the settings again; a failure
    // leaves the notice and reads them once more.
    QCoro::Task<void> updateSettings(QJsonObject changes);

    // The calendar loop; a second call changes nothing.
    void startBackgroundRefresh();
    bool backgroundRefreshStarted() const { return m_backgroundStarted; }
    // The Meetings page's polling, from its showing to its hiding.
    void startPolling();
    void stopPolling();
    bool isPolling() const { return m_pollTimer != 0 || m_pollRunning; }
    // The pause after a refresh of the list: 15 s while a meeting joins,
    // records or is transcribed, else 60 s.
    qint64 pollPause() const;

    // ---- User actions (one per busy key at a time) -----------------------------------
    QCoro::Task<bool> sendNotetaker(QString link);
    QCoro::Task<void> sendNotetakerTo(VantorixUpcomingMeeting event);
    QCoro::Task<void> stop(VantorixMeeting meeting);
    QCoro::Task<void> retry(VantorixMeeting meeting);
    QCoro::Task<bool> remove(VantorixMeeting meeting);
    // Puts the meeting in place of the one with its id, or in front.
    void upsert(const VantorixMeeting &meeting);

    // The notice of a failure: the service's message and link, the sign-in
    // sentence, "The server's answer could not be read." for an answer that
    // does not decode, or the connection sentence.
    static Notice noticeFor(const std::exception_ptr &error);

Q_SIGNALS:
    void changed();

private:
    bool signedIn() const;
    void logFailure(const QString &prefix, const std::exception_ptr &error) const;
    bool enter(const QString &key);
    void leave(const QString &key);
    QCoro::Task<void> joinOrRun(std::shared_ptr<RefreshRun> &slot, std::function<QCoro::Task<void>()> once);
    QCoro::Task<void> loadUpcomingOnce();
    QCoro::Task<void> loadMeetingsOnce();
    QCoro::Task<void> backgroundPass();
    QCoro::Task<void> pollPass(quint64 generation);
    void schedulePoll(quint64 generation);

    Services m_s;
    QList<VantorixUpcomingMeeting> m_upcoming;
    std::optional<VantorixCalendarConnections> m_calendars;
    QList<VantorixMeeting> m_meetings;
    bool m_hasLoadedMeetings = false;
    std::optional<QString> m_loadProblem;
    int m_unreadableMeetings = 0;
    std::optional<VantorixMeetingEffectiveSettings> m_settings;
    QSet<QString> m_busy;
    std::optional<Notice> m_notice;
    bool m_autoJoin = false;
    // Rises with every local change of the list; a list asked for before it
    // is stale and is fetched again.
    quint64 m_localChanges = 0;
    std::shared_ptr<RefreshRun> m_upcomingRun;
    std::shared_ptr<RefreshRun> m_meetingsRun;
    bool m_backgroundStarted = false;
    quint64 m_pollGeneration = 0;
    quint64 m_pollTimer = 0;
    bool m_pollRunning = false;
    NoCallRecordings m_noRecordings;
    CallRecordings *m_recordings = &m_noRecordings;
    QMetaObject::Connection m_recordingsConnection;
};
