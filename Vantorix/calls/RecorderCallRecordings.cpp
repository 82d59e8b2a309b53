#include "calls/RecorderCallRecordings.h"

#include "calls/MeetingDetector.h"
#include "calls/MeetingLink.h"

#include "foundation/FileLog.h"

RecorderCallRecordings::RecorderCallRecordings(CallRecorder &recorder, MeetingRecordingUploads &uploads,
                                               QObject *parent)
    : CallRecordings(parent), m_recorder(recorder), m_uploads(uploads)
{
    connect(&m_recorder, &CallRecorder::sessionChanged, this, &CallRecordings::changed);
    connect(&m_uploads, &MeetingRecordingUploads::recordingsChanged, this, &CallRecordings::changed);
    connect(&m_uploads, &MeetingRecordingUploads::sendingChanged, this, &CallRecordings::changed);
}

std::optional<CallRecordingSession> RecorderCallRecordings::session() const
{
    const auto &s = m_recorder.session();
    if (!s)
        return std::nullopt;
    return CallRecordingSession{s->id, s->appName, s->seconds, s->cannotHearCall};
}

QList<StoredCallRecording> RecorderCallRecordings::recordings() const
{
    QList<StoredCallRecording> out;
    out.reserve(m_uploads.recordings().size());
    for (const MeetingRecording &r : m_uploads.recordings())
        out << StoredCallRecording{r.id,      r.title,      r.startedAt, r.state == QLatin1String("ready"),
                                   r.problem, r.upgradeURL, r.owner};
    return out;
}

std::optional<QString> RecorderCallRecordings::sending() const
{
    return m_uploads.sending();
}

std::optional<QString> RecorderCallRecordings::detectLink(const QString &text) const
{
    const auto link = MeetingLink::detect(text);
    return link ? std::optional<QString>(link->url) : std::nullopt;
}

CallRecorder::Call RecorderCallRecordings::callFor(const QString &linkText, const CallRecorder &recorder)
{
    const auto link = MeetingLink::detect(linkText.trimmed());
    CallRecorder::Call call;
    call.app = recorder.findCallApp(link ? std::optional<QString>(link->platform) : std::nullopt);
    call.platform = link ? link->platform
                         : CallRecorder::platformOf(call.app ? std::optional(call.app->identity) : std::nullopt);
    if (link)
        call.meetingURL = link->url;
    if (call.app)
        for (const MeetingDetector::CallApp &row : MeetingDetector::callApps())
            if (row.identity == call.app->identity) {
                call.appName = row.name;
                break;
            }
    return call;
}

bool RecorderCallRecordings::start(const QString &linkText)
{
    if (m_recorder.isRecording())
        return true;
    const CallRecorder::Call call = callFor(linkText, m_recorder);
    verboseLog(QStringLiteral("[RecorderCallRecordings] recording asked on the meetings page: %1, %2")
                   .arg(call.platform, call.appName.value_or(QStringLiteral("no call application"))));
    m_recorder.start(call);
    return m_recorder.isRecording();
}

void RecorderCallRecordings::stop()
{
    m_recorder.stop();
}

void RecorderCallRecordings::tryNow(const QString &id)
{
    auto record = m_uploads.recording(id);
    if (!record)
        return;
    record->nextTryAt.reset();
    m_uploads.replace(*record);
    m_uploads.saveRecord(*record);
    m_uploads.sendDue();
}

QString RecorderCallRecordings::audioFile(const QString &id) const
{
    if (!MeetingRecording::isSafeId(id))
        return {};
    return m_uploads.audioPath(id);
}

#include "moc_RecorderCallRecordings.cpp"
