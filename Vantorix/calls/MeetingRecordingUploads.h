#pragma once
// The call recordings until the service has them: each is its audio file and
// its JSON sidecar in one private folder. Every 30 s while any waits (no tick
// runs with none) the oldest recording that is due is sent (its meeting made, a signed target asked for, the audio put
// there, the arrival marked); a failure waits 30 s, doubling to an hour (a
// too-large recording a year) and is tried again.
//
// Only files named by a lower-case UUID are ever read, written or removed:
// a sidecar whose id is anything else, or differs from its file's name, is
// left alone.

#include "calls/MeetingRecording.h"
#include "calls/MeetingRecordingService.h"

#include "platform/Clock.h"

#include <QCoroTask>

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class Clock;
class MeetingRecordingService;
class UserDefaults;

class MeetingRecordingUploads : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kTickMs = 30000;
    static constexpr qint64 kMostPauseSeconds = 3600;
    static constexpr qint64 kTooLargePauseSeconds = 31536000;
    static constexpr const char *kNoServer = "Vantorix could not reach the server. It tries again.";

    struct Parts {
        QString folder;
        UserDefaults *defaults = nullptr;
        const Clock *clock = nullptr;
        Scheduler *scheduler = nullptr;
        MeetingRecordingService *service = nullptr;
        // The recorder's recording in progress, if any.
        std::function<std::optional<QString>()> currentSessionId;
        // The length of an audio file in seconds, if it can be read.
        std::function<std::optional<double>(const QString &path)> audioDuration;
        // A meeting the service answered with (the meetings list takes it).
        std::function<void(const QJsonObject &meeting)> meetingChanged;
        // The service deleted a discarded recording's meeting (the meetings list is read again).
        std::function<void()> meetingDeleted;
    };

    explicit MeetingRecordingUploads(Parts parts, QObject *parent = nullptr);

    QString folder() const { return m_p.folder; }
    QString audioPath(const QString &id) const;
    const QList<MeetingRecording> &recordings() const { return m_recordings; }
    std::optional<QString> sending() const { return m_sending; }
    std::optional<MeetingRecording> recording(const QString &id) const;

    // Makes the folder and writes the sidecar; false with the reason when either fails.
    bool add(MeetingRecording record, QString *error);
    void saveRecord(const MeetingRecording &record);
    // Puts the record in place of the one with its id (appended when none).
    void replace(const MeetingRecording &record) { put(record); }
    bool writeRecord(const MeetingRecording &record, QString *error);
    void discard(const QString &id);
    void removeFiles(const QString &id);
    // Makes sure the service has a meeting for a recording that just began;
    // the refusal when the service refused it with 429, none otherwise.
    QCoro::Task<std::optional<MeetingsRefusal>> registerMeeting(QString id);

    void startTimer();
    void loadRecordings();
    void sendDue();
    QCoro::Task<> upload(QString id);
    // After the account was deleted: its recordings and those without owner go (not the one being sent).
    void discardRecordingsOfCurrentAccount();

    // The pause after a failure.
    static qint64 pauseSeconds(int tries, std::optional<int> status);

Q_SIGNALS:
    void recordingsChanged();
    void sendingChanged();

private:
    void put(const MeetingRecording &record);
    void noteFailure(const QString &id, const MeetingsAnswer &answer);
    static bool meetingExistsAlready(const MeetingsAnswer &created);
    void noteMeetingMade(const QString &id, const MeetingRecording &before, const MeetingsAnswer &created);
    QString connectedEmail() const;
    void tick();
    void scheduleTick();

    Parts m_p;
    QList<MeetingRecording> m_recordings;
    std::optional<QString> m_sending;
    bool m_loaded = false;
    bool m_timer = false;
    Scheduler::TimerId m_tickTimer = 0; // the next tick, while a recording waits
};
