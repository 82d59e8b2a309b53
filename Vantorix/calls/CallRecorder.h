#pragma once
// The one place that knows whether a call is being recorded. start() makes
// the recording's record in the store, starts a capture of the call's sound
// and the microphone and publishes the session; the capture's statuses (every
// 2 s) stop it by fixed rules: the disk is full, four hours have passed, or
// the call application let go of the microphone and the call went quiet for a
// minute. A recording of less than 5 s is thrown away; a longer one turns
// "ready" and the store sends it.
//
// Elapsed time is measured on the monotonic clock, so a change of the wall
// clock never ends a recording.

#include "calls/AudioProcesses.h"
#include "calls/CallAudioCapture.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class MeetingRecordingUploads;
class UserDefaults;

class CallRecorder : public QObject {
    Q_OBJECT
public:
    static constexpr double kShortestKept = 5;
    static constexpr double kUnheardAfter = 20;
    static constexpr double kLongest = 14400;
    static constexpr double kCallOverAfter = 60;

    struct Session {
        QString id;
        std::optional<QString> appName;
        QDateTime startedAt;
        double seconds = 0;
        bool cannotHearCall = false;
        friend bool operator==(const Session &, const Session &) = default;
    };

    struct Call {
        std::optional<QString> title;
        QString platform = QStringLiteral("other");
        std::optional<QString> meetingURL;
        std::optional<QString> calendarProvider;
        std::optional<QString> calendarEventID;
        // The application whose sound is recorded; none: everything this computer plays.
        std::optional<audioprocesses::Target> app;
        std::optional<QString> appName;
    };

    struct Card {
        QString message;
        std::optional<QString> actionTitle;
        std::function<void()> action;
        double seconds = 4;
    };

    struct Parts {
        UserDefaults *defaults = nullptr;
        const Clock *clock = nullptr;
        MeetingRecordingUploads *uploads = nullptr;
        // Makes the capture of one recording.
        std::function<std::shared_ptr<CallAudioCapture>(std::optional<audioprocesses::Target>, QString path,
                                                        std::function<void(const CallAudioCapture::Status &)>)>
            makeCapture;
        // The meetings notice (message, upgrade link).
        std::function<void(const QString &message, const std::optional<QString> &upgradeURL)> setNotice;
        std::function<void(const Card &card)> showCard;
        std::function<void()> openMeetingsPage;
        // Where the user allows other programs' sound to be recorded; none: no such place here.
        std::function<void()> openSoundSettings;
        std::function<QList<audioprocesses::Target>()> applicationsUsingMicrophone;
    };

    explicit CallRecorder(Parts parts, QObject *parent = nullptr);
    ~CallRecorder() override;

    bool isRecording() const { return m_session.has_value(); }
    const std::optional<Session> &session() const { return m_session; }

    void start(const Call &call);
    void stop();
    // Ends at once (the quit): waits for the file to be closed, shows no card.
    void stopImmediately();
    void handle(const CallAudioCapture::Status &status);
    void finish(const QString &id, double seconds, bool notify);

    // The platform code of an application by its identity.
    static QString platformOf(const std::optional<QString> &identity);
    std::optional<audioprocesses::Target> findCallApp(const std::optional<QString> &platform) const;

Q_SIGNALS:
    void sessionChanged();
    // A recording that ended is being finished (true) or all are done (false).
    void finishingChanged(bool finishing);

private:
    double elapsed() const;
    void publish(std::optional<Session> session);

    Parts m_p;
    std::optional<Session> m_session;
    std::shared_ptr<CallAudioCapture> m_capture;
    qint64 m_startedMs = 0;
    bool m_callSeen = false;
    std::optional<qint64> m_offMicrophoneSinceMs;
    bool m_warnedUnheard = false;
    int m_finishing = 0;
};
