#pragma once
// What the meetings views read of the calls recorded on this computer and
// ask of the recorder and its upload queue. The call capture fills it; until
// then NoCallRecordings answers: nothing is recorded, nothing waits, and a
// recording cannot start.

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// The recording in progress.
struct CallRecordingSession {
    QString id; // the meeting recorded here now has this id
    std::optional<QString> appName; // none: only the computer's sound
    double seconds = 0;
    bool cannotHearCall = false; // the call's own sound has not been heard
    bool operator==(const CallRecordingSession &) const = default;
};

// A finished (or running) recording kept for its upload, in stored order.
struct StoredCallRecording {
    QString id;
    std::optional<QString> title;
    QString startedAt; // RFC 3339 text
    bool ready = false; // false while the call is still recorded
    std::optional<QString> problem; // the last upload failure
    std::optional<QString> upgradeURL;
    std::optional<QString> owner; // the e-mail of the account that made it
    bool operator==(const StoredCallRecording &) const = default;
};

class CallRecordings : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual std::optional<CallRecordingSession> session() const = 0;
    bool isRecording() const { return session().has_value(); }
    virtual QList<StoredCallRecording> recordings() const = 0;
    // The id of the recording being uploaded now.
    virtual std::optional<QString> sending() const = 0;

    // The meeting link recognised in a text, in its normal form, or none.
    virtual std::optional<QString> detectLink(const QString &text) const = 0;
    // Records the call of the link in the text (or the call application using
    // the microphone); true when the recording began.
    virtual bool start(const QString &linkText) = 0;
    virtual void stop() = 0;
    // Makes the recording due now and sends the next due one.
    virtual void tryNow(const QString &id) = 0;
    // The recording's audio file (it may not exist).
    virtual QString audioFile(const QString &id) const = 0;

Q_SIGNALS:
    // The session, the stored list or the upload under way changed.
    void changed();
};

class NoCallRecordings : public CallRecordings {
    Q_OBJECT
public:
    using CallRecordings::CallRecordings;
    std::optional<CallRecordingSession> session() const override { return std::nullopt; }
    QList<StoredCallRecording> recordings() const override { return {}; }
    std::optional<QString> sending() const override { return std::nullopt; }
    std::optional<QString> detectLink(const QString &) const override { return std::nullopt; }
    bool start(const QString &) override { return false; }
    void stop() override {}
    void tryNow(const QString &) override {}
    QString audioFile(const QString &) const override { return {}; }
};
