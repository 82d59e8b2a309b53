#pragma once
// The meetings pages' view of the call recordings: the recorder's session,
// the upload queue's stored recordings and the one being sent, and the
// recorder's start and stop. A recording started here records the call of the
// link given (its platform's application on the microphone, when one runs),
// else the first known call application using the microphone, else
// everything this computer plays.

#include "calls/CallRecorder.h"
#include "calls/MeetingRecordingUploads.h"

#include "meetings/core/CallRecordings.h"

class RecorderCallRecordings : public CallRecordings {
    Q_OBJECT
public:
    RecorderCallRecordings(CallRecorder &recorder, MeetingRecordingUploads &uploads, QObject *parent = nullptr);

    std::optional<CallRecordingSession> session() const override;
    QList<StoredCallRecording> recordings() const override;
    std::optional<QString> sending() const override;
    std::optional<QString> detectLink(const QString &text) const override;
    bool start(const QString &linkText) override;
    void stop() override;
    void tryNow(const QString &id) override;
    QString audioFile(const QString &id) const override;

    // The call the sheet asks the recorder for, given the link field's text.
    static CallRecorder::Call callFor(const QString &linkText, const CallRecorder &recorder);

private:
    CallRecorder &m_recorder;
    MeetingRecordingUploads &m_uploads;
};
