#include "calls/CallRecorder.h"

#include "calls/MeetingRecordingUploads.h"

#include "api/APISettings.h"
#include "foundation/FileLog.h"
#include "foundation/FoundationSettings.h"
#include "pipeline/PipelineSettings.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QCoroTask>

#include <QPointer>
#include <QUuid>

CallRecorder::CallRecorder(Parts parts, QObject *parent) : QObject(parent), m_p(std::move(parts)) {}

CallRecorder::~CallRecorder()
{
    stopImmediately();
}

QString CallRecorder::platformOf(const std::optional<QString> &identity)
{
    if (!identity)
        return QStringLiteral("other");
    if (*identity == QLatin1String("us.zoom.xos"))
        return QStringLiteral("zoom");
    if (*identity == QLatin1String("com.microsoft.teams2") || *identity == QLatin1String("com.microsoft.teams"))
        return QStringLiteral("teams");
    if (*identity == QLatin1String("Cisco-Systems.Spark"))
        return QStringLiteral("webex");
    return QStringLiteral("other");
}

std::optional<audioprocesses::Target> CallRecorder::findCallApp(const std::optional<QString> &platform) const
{
    if (!m_p.applicationsUsingMicrophone)
        return std::nullopt;
    for (const auto &app : m_p.applicationsUsingMicrophone()) {
        const QString code = platformOf(app.identity);
        if (code == QLatin1String("other"))
            continue;
        if (!platform || *platform == QLatin1String("other") || *platform == code)
            return app;
    }
    return std::nullopt;
}

double CallRecorder::elapsed() const
{
    return double(m_p.clock->monotonicMs() - m_startedMs) / 1000.0;
}

void CallRecorder::publish(std::optional<Session> session)
{
    m_session = std::move(session);
    Q_EMIT sessionChanged();
}

void CallRecorder::start(const Call &call)
{
    if (m_session)
        return;
    auto notice = [this](const QString &text) {
        if (m_p.setNotice)
            m_p.setNotice(text, std::nullopt);
    };
    if (!settings::read(*m_p.defaults, foundationsettings::kIsConnectedToWebapp)) {
        notice(QStringLiteral("Sign in to Vantorix to record meetings."));
        return;
    }
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    const QDateTime startedAt = m_p.clock->now();
    MeetingRecording record;
    record.id = id;
    record.title = call.title;
    record.platform = call.platform;
    record.meetingURL = call.meetingURL;
    record.calendarProvider = call.calendarProvider;
    record.calendarEventID = call.calendarEventID;
    record.startedAt = MeetingRecording::timestamp(startedAt);
    if (m_p.defaults->contains(apisettings::kSelectedModel.name))
        record.model = settings::read(*m_p.defaults, apisettings::kSelectedModel);
    const QStringList languages = settings::read(*m_p.defaults, pipelinesettings::kDictationLanguages);
    if (!languages.isEmpty())
        record.languages = languages.join(QLatin1Char(','));
    QString error;
    if (!m_p.uploads->add(record, &error)) {
        verboseLog(QStringLiteral("[CallRecorder] the recording could not be set up: %1").arg(error));
        notice(QStringLiteral("Vantorix couldn’t start recording: ") + error);
        return;
    }
    QPointer<CallRecorder> self(this);
    auto capture = m_p.makeCapture(call.app, m_p.uploads->audioPath(id), [self](const CallAudioCapture::Status &s) {
        if (self)
            self->handle(s);
    });
    if (!capture || !capture->start(&error)) {
        verboseLog(QStringLiteral("[CallRecorder] the recording could not start: %1").arg(error));
        m_p.uploads->discard(id);
        notice(QStringLiteral("Vantorix couldn’t start recording. Check there is space on this computer."));
        return;
    }
    m_capture = capture;
    m_startedMs = m_p.clock->monotonicMs();
    m_callSeen = false;
    m_offMicrophoneSinceMs.reset();
    m_warnedUnheard = false;
    publish(Session{id, call.appName, startedAt, 0, false});
    verboseLog(QStringLiteral("[CallRecorder] recording %1 started: %2, %3")
                   .arg(id, call.appName.value_or(QStringLiteral("everything this computer plays")), call.platform));
    [](QPointer<CallRecorder> self, QString id) -> QCoro::Task<> {
        auto task = self->m_p.uploads->registerMeeting(id);
        const std::optional<MeetingsRefusal> refusal = co_await std::move(task);
        if (!self || !refusal)
            co_return;
        verboseLog(QStringLiteral("[CallRecorder] the server refused the recording: %1").arg(refusal->message));
        if (self->m_p.setNotice)
            self->m_p.setNotice(refusal->message, refusal->upgradeURL);
        if (self->m_session && self->m_session->id == id)
            self->stop();
    }(self, id);
}

void CallRecorder::handle(const CallAudioCapture::Status &status)
{
    if (!m_session)
        return;
    const double since = elapsed();
    Session s = *m_session;
    s.seconds = status.seconds;
    if (status.callHeard) {
        s.cannotHearCall = false;
    } else if (status.callIsPlaying && since >= kUnheardAfter) {
        s.cannotHearCall = true;
        if (!m_warnedUnheard) {
            m_warnedUnheard = true;
            verboseLog(QStringLiteral("[CallRecorder] the call is playing but the tap hears silence"));
            if (m_p.showCard) {
                Card card{QStringLiteral("Vantorix can’t hear the call"), std::nullopt, {}, 15};
                if (m_p.openSoundSettings) {
                    card.actionTitle = QStringLiteral("Open Settings");
                    card.action = m_p.openSoundSettings;
                }
                m_p.showCard(card);
            }
        }
    }
    publish(s);
    if (status.writeFailed) {
        verboseLog(QStringLiteral("[CallRecorder] the disk is full: stopping"));
        if (m_p.setNotice)
            m_p.setNotice(QStringLiteral("This computer ran out of space, so the recording stopped. What was recorded "
                                         "is kept."),
                          std::nullopt);
        stop();
        return;
    }
    if (since >= kLongest) {
        verboseLog(QStringLiteral("[CallRecorder] four hours: stopping"));
        stop();
        return;
    }
    const qint64 now = m_p.clock->monotonicMs();
    if (status.callOnMicrophone) {
        m_callSeen = true;
        m_offMicrophoneSinceMs.reset();
        return;
    }
    if (!m_callSeen)
        return;
    if (!m_offMicrophoneSinceMs)
        m_offMicrophoneSinceMs = now;
    if (double(now - *m_offMicrophoneSinceMs) / 1000.0 >= kCallOverAfter && status.callQuietFor >= kCallOverAfter) {
        verboseLog(QStringLiteral("[CallRecorder] the call app let go of the microphone: the call ended"));
        stop();
    }
}

void CallRecorder::stop()
{
    if (!m_session)
        return;
    const QString id = m_session->id;
    auto capture = std::exchange(m_capture, nullptr);
    publish(std::nullopt);
    if (!capture)
        return;
    ++m_finishing;
    Q_EMIT finishingChanged(true);
    QPointer<CallRecorder> self(this);
    capture->stop([self, id](double seconds) {
        if (!self)
            return;
        self->finish(id, seconds, true);
        if (--self->m_finishing == 0)
            Q_EMIT self->finishingChanged(false);
    });
}

void CallRecorder::stopImmediately()
{
    if (!m_session)
        return;
    const QString id = m_session->id;
    auto capture = std::exchange(m_capture, nullptr);
    publish(std::nullopt);
    if (!capture)
        return;
    double seconds = 0;
    capture->finishNow(&seconds);
    finish(id, seconds, false);
}

void CallRecorder::finish(const QString &id, double seconds, bool notify)
{
    if (seconds < kShortestKept) {
        verboseLog(QStringLiteral("[CallRecorder] recording %1 was %2 s: not kept").arg(id).arg(seconds, 0, 'f', 1));
        m_p.uploads->discard(id);
        if (notify && m_p.showCard)
            m_p.showCard(Card{QStringLiteral("Recording too short to keep"), std::nullopt, {}, 4});
        return;
    }
    verboseLog(QStringLiteral("[CallRecorder] recording %1 ended: %2 s").arg(id).arg(seconds, 0, 'f', 0));
    if (auto record = m_p.uploads->recording(id)) {
        record->state = QStringLiteral("ready");
        record->endedAt = MeetingRecording::timestamp(m_p.clock->now());
        record->durationSeconds = seconds;
        record->nextTryAt.reset();
        m_p.uploads->saveRecord(*record);
        m_p.uploads->replace(*record);
        m_p.uploads->sendDue();
    }
    if (notify && m_p.showCard)
        m_p.showCard(
            Card{QStringLiteral("Call recorded. Writing the notes…"), QStringLiteral("Open"), m_p.openMeetingsPage, 8});
}

#include "moc_CallRecorder.cpp"
