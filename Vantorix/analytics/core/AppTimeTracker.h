#pragma once
// The record of which application is in front: while "timeAnalyticsEnabled"
// is on, a 15-second poll and the desktop's announcements (another active
// window, sleep, lock, session switch) cut the time into sessions of one
// application, one site and one title; closed sessions of at least 3 seconds
// wait in the pending list (at most 5000, oldest dropped), which lives in
// "TimeSessions.json" of the application's data folder across launches and is
// uploaded in batches of at most 1000.
//
// A session belongs to the account signed in when it was opened; an upload
// sends only the signed-in account's sessions and drops the others'.
//
// The file is read and written off the main thread, one write after the other;
// flush() waits for the writes (the end of the run). Main thread otherwise.

#include "analytics/core/TimeRecords.h"
#include "analytics/core/TimeSession.h"

#include "platform/Clock.h"
#include "platform/FrontmostApplication.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class UserDefaults;

class AppTimeTracker : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
public:
    static constexpr qint64 kPollIntervalMs = 15000;
    static constexpr double kShortestSessionSeconds = 3.0;
    static constexpr int kPendingCap = 5000;
    static constexpr double kAwayLimitSeconds = 300;
    static constexpr double kMeetingAwayLimitSeconds = 1800;
    static constexpr double kResumeIdleSeconds = 15;
    static constexpr int kTitleLength = 160;
    static constexpr qint64 kUploadIntervalSeconds = 1800;
    static constexpr int kUploadEarlyCount = 300;
    static constexpr qint64 kOldestSentSeconds = 604800;
    static constexpr int kBatchSize = 1000;
    // A wall clock that moved this much more (or less) than the time that
    // passed was set: the open session ends there.
    static constexpr qint64 kWallClockJumpMs = 2000;

    // The answer to an upload: the account's switches as they now stand, or
    // the error's text.
    struct UploadAnswer {
        std::optional<TimeUploadResponse> response;
        QString error;
    };
    using UploadDone = std::function<void(UploadAnswer)>;
    using SiteDone = std::function<void(std::optional<QString>)>;
    using SettingsDone = std::function<void(std::optional<TimeSettingsResponse>)>;

    struct Services {
        FrontmostApplication &applications;
        UserDefaults &defaults;
        Clock &clock;
        Scheduler &scheduler;
        // "is_connected_to_webapp" and a stored token: sessions are opened only then.
        std::function<bool()> isSignedIn;
        QString fileName; // the pending file
        // The account signed in now (its address); sessions carry it.
        std::function<QString()> account = {};
        // Seconds since the last input; none where the desktop cannot say
        // (the idle rule is then off).
        std::function<std::optional<double>()> idleSeconds = {};
        // The title of the application's active window (cheap, any thread).
        std::function<QString(const RunningApplication &)> windowTitle = {};
        // The site a web browser shows; answers later, on the main thread.
        std::function<void(const RunningApplication &, SiteDone)> readSite = {};
        // POSTs the body to the service; answers on the main thread.
        std::function<void(QByteArray, UploadDone)> upload = {};
        // Reads the service's time settings; answers on the main thread.
        std::function<void(SettingsDone)> fetchSettings = {};
        // Whether the desktop announces each change of the active window
        // (handleActivation); without it the poll notices the change. Asked
        // at each poll (the desktop's watch is made when recording starts).
        std::function<bool()> activationEvents = {};
        // The time zone sent with an upload.
        QString timeZone = {};
    };

    explicit AppTimeTracker(Services services, QObject *parent = nullptr);
    ~AppTimeTracker() override;

    // The application's pending file: <data folder>/TimeSessions.json.
    static QString defaultFileName();
    // Window classes that are never tracked (screen lockers, greeters).
    static const QStringList &neverTracked();
    // Whether the away limit of a call or meeting applies to "app site".
    static bool isMeeting(const TimeSession &session);
    // The upload body's form of one session.
    static QJsonObject sessionPayload(const TimeSession &session);

    // Loads the pending file (in the background), applies the stored settings
    // and, when signed in, the service's.
    void start();
    // Stores both settings and starts or stops recording to match; turning
    // recording off discards the open session and the pending ones.
    void apply(bool enabled, bool titles);
    // Ends the open session at `at` (never before its start); kept when it
    // lasted at least 3 seconds.
    void closeCurrentSession(const QDateTime &at);
    // Ends it now: its start plus the time that passed since it opened, as
    // the monotonic clock tells, whatever the wall clock was set to meanwhile.
    void closeCurrentSession();
    // Writes the pending list, or deletes the file when the list is empty.
    void savePending();
    // Forgets every pending session and deletes the file (the user deleted
    // the time data: nothing of it may be sent afterwards).
    void discardPending();
    // Waits for the file writes started so far.
    void flush();
    // One tick of the poll: idle rule, change of site or title, opening when
    // none is open, saving, upload.
    void poll();
    // Builds and sends one batch (when recording, signed in and idle).
    void uploadPending();

    // The desktop's announcements.
    void handleActivation(const std::optional<RunningApplication> &application);
    void enterAway();
    void resumeIfAway();
    void screenLocked();
    void screenUnlocked();

    bool isRecording() const { return m_isRecording; }
    bool isAway() const { return m_away; }
    bool isLocked() const { return m_locked; }
    bool isUploading() const { return m_uploading; }
    const std::optional<TimeSession> &current() const { return m_current; }
    QList<TimeSession> pending() const;
    bool isLoaded() const { return m_loaded; }

Q_SIGNALS:
    void isRecordingChanged();
    void loaded();
    // After each successful upload ("AppTimeTrackerDidUpload").
    void didUpload();

private:
    struct Writer;
    struct Kept {
        qint64 seq = 0;
        TimeSession session;
    };
    void startRecording();
    void stopRecording();
    void startSession(const std::optional<RunningApplication> &application);
    void openSession(const RunningApplication &application, const QString &name, const QDateTime &at);
    void checkSiteAndTitle(const RunningApplication &application);
    std::optional<QString> titleOf(const RunningApplication &application) const;
    void keep(TimeSession session);
    void appendKept(QList<TimeSession> sessions, bool atFront);
    void finishUpload(const QSet<qint64> &sent, const TimeUploadResponse &answer);
    void schedulePoll();
    // The open session's start plus the time it has lasted (the wall clock
    // now, unless it was set meanwhile).
    QDateTime currentSessionNow() const;
    // Ends the open session when the wall clock was set since it opened.
    bool endAtWallClockJump();
    void takeLoaded();
    bool signedIn() const;
    QString accountNow() const;

    Services m_s;
    std::shared_ptr<Writer> m_writer;
    bool m_isRecording = false;
    bool m_dirty = false;
    bool m_loaded = false;
    bool m_away = false;
    bool m_idleAway = false;
    bool m_locked = false;
    bool m_uploading = false;
    qint64 m_lastUploadMs = 0; // monotonic
    std::optional<TimeSession> m_current;
    qint64 m_currentOpenedMs = 0; // monotonic, when the open session opened
    qint64 m_currentSerial = 0; // changes with every opened session
    QList<Kept> m_pending;
    qint64 m_nextSeq = 1;
    Scheduler::TimerId m_pollTimer = 0;
};
