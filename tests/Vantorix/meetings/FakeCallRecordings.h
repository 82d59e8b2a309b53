#pragma once
// A call capture that the test drives: a session, stored recordings, what
// starting records and what the clipboard link reads as.

#include "meetings/core/CallRecordings.h"

#include <QStringList>

class FakeCallRecordings : public CallRecordings {
    Q_OBJECT
public:
    std::optional<CallRecordingSession> current;
    QList<StoredCallRecording> stored;
    std::optional<QString> uploading;
    bool startRecords = true;
    QStringList started; // the link texts start() was given
    QStringList tried;
    int stops = 0;

    std::optional<CallRecordingSession> session() const override { return current; }
    QList<StoredCallRecording> recordings() const override { return stored; }
    std::optional<QString> sending() const override { return uploading; }
    std::optional<QString> detectLink(const QString &text) const override
    {
        // The web client's address in its join form, as the call capture
        // normalises it.
        if (text.contains(QLatin1String("zoom.us/wc/")))
            return QString(text.trimmed()).replace(QLatin1String("/wc/"), QLatin1String("/j/"));
        if (text.contains(QLatin1String("meet.google.com")))
            return text.trimmed();
        return std::nullopt;
    }
    bool start(const QString &linkText) override
    {
        started << linkText;
        if (startRecords)
            setSession(CallRecordingSession{QStringLiteral("rec-1"), QStringLiteral("Zoom"), 0, false});
        return startRecords;
    }
    void stop() override
    {
        ++stops;
        setSession(std::nullopt);
    }
    void tryNow(const QString &id) override { tried << id; }
    QString audioFile(const QString &id) const override
    {
        return QStringLiteral("/tmp/") + id + QStringLiteral(".aac");
    }
    void setSession(std::optional<CallRecordingSession> s)
    {
        current = s;
        Q_EMIT changed();
    }
};
