#pragma once
// Notices that the user is in a call: a call application on the microphone
// for 3 s starts a call (one offer per call), 300 s off it ends it. With the
// call, it offers the service's notetaker or a recording here (a prompt), unless a
// recording already runs. Meeting keys asked about are kept across launches
// ("meetingDetectionAsked", seconds since 1970) and forgotten after 3 hours.
//
// The sample of who uses the microphone is taken off the main thread (the
// `sample` part answers on the main thread); everything else runs there.

#include "calls/AudioProcesses.h"
#include "calls/CallRecorder.h"
#include "calls/MeetingLink.h"

#include <QDateTime>
#include <QHash>
#include <QObject>

#include <functional>
#include <optional>

class Clock;
class Scheduler;
class UserDefaults;

class MeetingDetector : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kTickMs = 4000;
    static constexpr double kOnMicrophone = 3;
    static constexpr double kOffMicrophone = 300;
    static constexpr double kTabWindow = 10800;
    static constexpr double kCallWindow = 600;

    struct CallApp {
        QString identity;
        QString platform;
        QString name;
    };
    static const QList<CallApp> &callApps();

    struct CallState {
        std::optional<QDateTime> onSince;
        std::optional<QDateTime> offSince;
        bool inCall = false;
    };

    struct Prompt {
        QString title;
        std::function<void()> record;
        std::function<void()> notes;
    };

    struct Parts {
        UserDefaults *defaults = nullptr;
        const Clock *clock = nullptr;
        Scheduler *scheduler = nullptr;
        // Who uses the microphone now (taken off the main thread; `done` on the main thread).
        std::function<void(std::function<void(QList<audioprocesses::Target>)> done)> sample;
        std::function<bool()> isRecording;
        std::function<void(const Prompt &)> showPrompt;
        // Starts a recording; true when it runs afterwards.
        std::function<bool(const CallRecorder::Call &)> record;
        // The service's notetaker for a call without a known link.
        std::function<void(const CallApp &)> notesWithoutLink;
    };

    explicit MeetingDetector(Parts parts, QObject *parent = nullptr);

    void start();
    bool isStarted() const { return m_started; }
    static bool isEnabled(const UserDefaults &defaults);
    void tick();
    void evaluate(const QList<audioprocesses::Target> &microphoneUsers, const QDateTime &now);

    bool recentlyAsked(const QString &key, const QDateTime &now, double within) const;
    void markAsked(const QString &key, const QDateTime &now);
    const QHash<QString, QDateTime> &asked() const { return m_asked; }
    const QHash<QString, CallState> &calls() const { return m_calls; }

Q_SIGNALS:
    void callStarted(const QString &name);

private:
    void startCall(const CallApp &app, const std::optional<audioprocesses::Target> &target);
    void scheduleTick();

    Parts m_p;
    bool m_started = false;
    bool m_checking = false;
    QHash<QString, CallState> m_calls;
    QHash<QString, QDateTime> m_asked;
};
