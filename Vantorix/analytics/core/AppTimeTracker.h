#pragma once
// The record of which application is in front: while "timeAnalyticsEnabled"
// is on, a 15-second poll and every start of a session cut the time into
// sessions of one application; closed sessions of at least 3 seconds wait in
// the pending list (at most 5000, oldest dropped), which lives in
// "TimeSessions.json" of the application's data folder across launches.
//
// The file is read and written off the main thread, one write after the other;
// flush() waits for the writes (the end of the run). Main thread otherwise.

#include "analytics/core/TimeSession.h"

#include "platform/Clock.h"
#include "platform/FrontmostApplication.h"

#include <QList>
#include <QObject>
#include <QString>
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

    struct Services {
        FrontmostApplication &applications;
        UserDefaults &defaults;
        Clock &clock;
        Scheduler &scheduler;
        // "is_connected_to_webapp" and a stored token: sessions are opened only then.
        std::function<bool()> isSignedIn;
        QString fileName; // the pending file
    };

    explicit AppTimeTracker(Services services, QObject *parent = nullptr);
    ~AppTimeTracker() override;

    // The application's pending file: <data folder>/TimeSessions.json.
    static QString defaultFileName();

    // Loads the pending file (in the background) and applies the stored settings.
    void start();
    // Stores both settings and starts or stops recording to match; turning
    // recording off discards the open session and the pending ones.
    void apply(bool enabled, bool titles);
    // Ends the open session at `at` (never before its start); kept when it
    // lasted at least 3 seconds.
    void closeCurrentSession(const QDateTime &at);
    // Writes the pending list, or deletes the file when the list is empty.
    void savePending();
    // Waits for the file writes started so far.
    void flush();
    // One tick of the poll: opens a session when none is open, saves when changed.
    void poll();

    bool isRecording() const { return m_isRecording; }
    const std::optional<TimeSession> &current() const { return m_current; }
    const QList<TimeSession> &pending() const { return m_pending; }
    bool isLoaded() const { return m_loaded; }

Q_SIGNALS:
    void isRecordingChanged();
    void loaded();

private:
    struct Writer;
    void startRecording();
    void stopRecording();
    void startSession(const std::optional<RunningApplication> &application);
    void keep(TimeSession session);
    void schedulePoll();
    void takeLoaded();

    Services m_s;
    std::shared_ptr<Writer> m_writer;
    bool m_isRecording = false;
    bool m_dirty = false;
    bool m_loaded = false;
    std::optional<TimeSession> m_current;
    QList<TimeSession> m_pending;
    Scheduler::TimerId m_pollTimer = 0;
};
