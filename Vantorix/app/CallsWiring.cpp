#include "app/CallsWiring.h"

#include "app/AppServices.h"
#include "app/FloatingBarWiring.h"
#include "app/ServiceWiring.h"
#include "app/TrayWiring.h"

#include "calls/CallAudioCapture.h"
#include "calls/CallRecorder.h"
#include "calls/CaptureLanes.h"
#include "calls/MeetingDetector.h"
#include "calls/MeetingRecordingService.h"
#include "calls/MeetingRecordingUploads.h"

#include "desktop/AppTab.h"
#include "desktop/DesktopNavigation.h"
#include "api/APIService.h"
#include "floatingbar/CompactNotificationController.h"
#include "foundation/FileLog.h"

#include "platform/Paths.h"
#include "platform/audio/linux/AdtsAacWriter.h"
#include "platform/audio/linux/PulseCallAudio.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace wiring {

struct CallsParts {
    AppServices &app;
    TrayDictation &dictation;
    std::shared_ptr<CallAudio> audio;
    std::unique_ptr<NetworkMeetingRecordingService> service;
    std::unique_ptr<MeetingRecordingUploads> uploads;
    std::unique_ptr<CallRecorder> recorder;
    std::unique_ptr<MeetingDetector> detector;

    CallsParts(AppServices &app, TrayDictation &dictation) : app(app), dictation(dictation) {}

    CompactNotificationController *cards() const
    {
        DictationShell *shell = dictation.shell();
        return shell && shell->surfaces ? shell->surfaces->cards.get() : nullptr;
    }
    void card(const QString &message, const std::optional<QString> &actionTitle, std::function<void()> action,
              double seconds)
    {
        CompactNotificationController *c = cards();
        if (!c) {
            verboseLog(QStringLiteral("[CallsWiring] notification cards: not available (%1)").arg(message));
            return;
        }
        CompactNotificationController::Request request;
        request.message = message;
        request.icon = c->appIcon();
        request.actionTitle = actionTitle;
        request.action = std::move(action);
        request.duration = seconds;
        c->post(std::move(request));
    }
    void openMeetingsPage()
    {
        if (DictationShell *shell = dictation.shell(); shell && shell->navigation)
            shell->navigation->open(AppTab::Meetings);
    }
};

namespace {

qint64 ownProcessId()
{
    return QCoreApplication::applicationPid();
}

class CallRecordingFeature : public Feature, public CallRecordingControl {
public:
    explicit CallRecordingFeature(std::shared_ptr<CallsParts> parts) : m_parts(std::move(parts)) {}
    QString name() const override { return QStringLiteral("call recording"); }
    void stop() override { m_parts->recorder->stopImmediately(); }
    Busy busy() const override
    {
        return m_parts->recorder->isRecording() || m_parts->uploads->sending() ? Busy::Recording : Busy::No;
    }
    std::optional<double> callSeconds() const override
    {
        const auto &session = m_parts->recorder->session();
        return session ? std::optional<double>(session->seconds) : std::nullopt;
    }
    void stopCallRecording() override { m_parts->recorder->stop(); }

private:
    std::shared_ptr<CallsParts> m_parts;
};

class MeetingDetectorFeature : public Feature {
public:
    explicit MeetingDetectorFeature(std::shared_ptr<CallsParts> parts) : m_parts(std::move(parts)) {}
    QString name() const override { return QStringLiteral("meeting detector"); }
    void start() override
    {
        m_parts->detector->start();
        m_parts->uploads->startTimer();
    }

private:
    std::shared_ptr<CallsParts> m_parts;
};

} // namespace

std::shared_ptr<CallsParts> makeCallsParts(AppServices &app, TrayDictation &dictation)
{
    auto parts = std::make_shared<CallsParts>(app, dictation);
    CallsParts *p = parts.get();
    parts->audio = std::make_shared<PulseCallAudio>(QStringLiteral("Vantorix"));
    parts->service = std::make_unique<NetworkMeetingRecordingService>(
        app.network(), app.scheduler(),
        [&app](const QString &path, const QString &method) { return app.api().authorizedRequest(path, method); });

    MeetingRecordingUploads::Parts up;
    up.folder = QDir(Paths::applicationSupport()).filePath(QStringLiteral("MeetingRecordings"));
    up.defaults = &UserDefaults::standard();
    up.clock = &app.clock();
    up.scheduler = &app.scheduler();
    up.service = parts->service.get();
    up.currentSessionId = [p]() -> std::optional<QString> {
        const auto &session = p->recorder ? p->recorder->session() : std::nullopt;
        return session ? std::optional<QString>(session->id) : std::nullopt;
    };
    up.audioDuration = [](const QString &path) { return adtsAacDuration(path); };
    parts->uploads = std::make_unique<MeetingRecordingUploads>(std::move(up));

    std::shared_ptr<CallAudio> audio = parts->audio;
    CallRecorder::Parts rp;
    rp.defaults = &UserDefaults::standard();
    rp.clock = &app.clock();
    rp.uploads = parts->uploads.get();
    rp.makeCapture = [audio, &app](std::optional<audioprocesses::Target> target, QString path,
                                   std::function<void(const CallAudioCapture::Status &)> onStatus) {
        CallAudioCapture::Parts cp;
        cp.audio = audio.get();
        cp.clock = &app.clock();
        auto lanes = std::make_shared<ThreadLanes>();
        cp.lanes = lanes.get();
        cp.ownedLanes = lanes;
        QPointer<QCoreApplication> main(QCoreApplication::instance());
        cp.toMain = [main, audio](std::function<void()> work) {
            if (main)
                QMetaObject::invokeMethod(main, std::move(work), Qt::QueuedConnection);
        };
        cp.ownPid = ownProcessId();
        cp.parent = [](qint64 pid) { return audioprocesses::procParent(pid); };
        return CallAudioCapture::make(std::move(cp), std::move(target), std::move(path), std::move(onStatus));
    };
    // The meetings notice shows as a card until the meetings page shows it.
    rp.setNotice = [p](const QString &message, const std::optional<QString> &) {
        verboseLog(QStringLiteral("[CallsWiring] %1").arg(message));
        p->card(message, std::nullopt, {}, 8);
    };
    rp.showCard = [p](const CallRecorder::Card &card) {
        p->card(card.message, card.actionTitle, card.action, card.seconds);
    };
    rp.openMeetingsPage = [p] { p->openMeetingsPage(); };
    rp.applicationsUsingMicrophone = [audio] {
        return audioprocesses::applicationsUsingMicrophone(audio->processes(), ownProcessId());
    };
    parts->recorder = std::make_unique<CallRecorder>(std::move(rp));

    MeetingDetector::Parts dp;
    dp.defaults = &UserDefaults::standard();
    dp.clock = &app.clock();
    dp.scheduler = &app.scheduler();
    dp.sample = [audio](std::function<void(QList<audioprocesses::Target>)> done) {
        // The sound server is asked on a worker; the answer comes back to the main thread.
        QPointer<QCoreApplication> main(QCoreApplication::instance());
        (void)QtConcurrent::run([audio, main, done] {
            auto users = audioprocesses::applicationsUsingMicrophone(audio->processes(), ownProcessId());
            if (main)
                QMetaObject::invokeMethod(
                    main, [done, users] { done(users); }, Qt::QueuedConnection);
        });
    };
    dp.isRecording = [p] { return p->recorder->isRecording(); };
    dp.record = [p](const CallRecorder::Call &call) {
        p->recorder->start(call);
        const bool running = p->recorder->isRecording();
        p->card(
            running ? QStringLiteral("Recording. Let the others know.") : QStringLiteral("Couldn't start recording"),
            QStringLiteral("Open"), [p] { p->openMeetingsPage(); }, 8);
        return running;
    };
    dp.notesWithoutLink = [p](const MeetingDetector::CallApp &) { p->openMeetingsPage(); };
    dp.showPrompt = [p](const MeetingDetector::Prompt &prompt) {
        CompactNotificationController *c = p->cards();
        if (!c) {
            verboseLog(QStringLiteral("[CallsWiring] notification cards: not available (%1)").arg(prompt.title));
            return;
        }
        CompactNotificationController::Request request;
        request.message = prompt.title;
        request.icon = c->appIcon();
        request.actionTitle = QStringLiteral("Start notes");
        request.action = prompt.notes;
        request.secondaryTitle = QStringLiteral("Record here");
        request.secondaryAction = prompt.record;
        request.duration = 20;
        request.width = 400;
        c->post(std::move(request));
    };
    parts->detector = std::make_unique<MeetingDetector>(std::move(dp));
    return parts;
}

std::unique_ptr<Feature> callRecordingFeature(std::shared_ptr<CallsParts> parts)
{
    return std::make_unique<CallRecordingFeature>(std::move(parts));
}

std::unique_ptr<Feature> meetingDetectorFeature(std::shared_ptr<CallsParts> parts)
{
    return std::make_unique<MeetingDetectorFeature>(std::move(parts));
}

} // namespace wiring
