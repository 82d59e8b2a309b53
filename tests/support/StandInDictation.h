#pragma once
// The running program's dictation pipeline against the stand-in service in this
// process: memory settings and secrets, a hand-driven clock for every delay of
// the pipeline, a signed-in session, the streaming socket and the HTTP upload
// on loopback, and a WAV file playing as the microphone.

#include "devservice/DevService.h"
#include "devservice/transcription/TranscriptionSocket.h"

#include "foundation/SessionCredentialStore.h"
#include "foundation/VantorixSessionManager.h"
#include "api/APIService.h"
#include "api/APISettings.h"
#include "pipeline/ContentViewModel.h"
#include "pipeline/DictationPreferences.h"
#include "pipeline/TakeControl.h"
#include "pipeline/TakeFiles.h"
#include "transcription/WebSocketService.h"
#include "app/AppServices.h"
#include "app/ServiceWiring.h"
#include "app/InsertionWiring.h"
#include "app/FloatingBarWiring.h"
#include "floatingbar/MemoryCardSurfaces.h"
#include "app/LoggingWiring.h"
#include "platform/desktop/memory/SimulatedDesktop.h"
#include "support/SimulatedDesktopInstall.h"
#include "audio/UnsentRecordings.h"
#include "audio/UnsentResender.h"
#include "pipeline/TranscriptRouter.h"

#include "platform/Clock.h"
#include "platform/Platform.h"
#include "platform/UserDefaults.h"
#include "platform/audio/AudioInput.h"
#include "platform/audio/linux/WavFileAudioInput.h"

#include <QDir>
#include <QSslConfiguration>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace standin {

// Seconds of 16 kHz mono audio: a voiced buzz that a level meter reads as sound.
inline QString writeTake(const QString &path, double seconds)
{
    SF_INFO info{};
    info.samplerate = 16000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    std::vector<short> samples(size_t(seconds * 16000));
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / 16000.0;
        const double envelope = 0.5 + 0.5 * std::sin(2 * M_PI * 3 * t);
        samples[i] = short(9000 * envelope * (std::sin(2 * M_PI * 140 * t) + 0.5 * std::sin(2 * M_PI * 280 * t)) / 1.5);
    }
    sf_write_short(f, samples.data(), sf_count_t(samples.size()));
    sf_close(f);
    return path;
}

// One stand-in, one signed-in session and the program's services for a whole
// test class; a fresh pipeline for every take.
class Rig {
public:
    struct Options {
        // The stand-in speaks TLS with this configuration (https and wss).
        std::optional<QSslConfiguration> tls;
        // The program's setting of extra certificate authorities, applied as
        // the program applies it at start.
        QString trustedAuthorities;
    };

    explicit Rig(Options rigOptions = {})
    {
        devservice::DevService::Options options;
        options.testControl = true;
        options.tls = rigOptions.tls;
        service = std::make_unique<devservice::DevService>(options);
        socket = devservice::TranscriptionSocketServer::install(*service);
        started = service->start();
        const auto session = service->signIn(QStringLiteral("dee@example.com"), m_app.sessionManager().deviceID());
        m_app.credentials().saveAccessToken(session.token);
        UserDefaults &d = m_app.defaults();
        d.setString("connected_user_email", session.email);
        d.setString("connected_user_id", session.userId);
        d.setBool("is_connected_to_webapp", true);
        wiring::useLocalServer(d, service->apiBaseUrl().toString(), service->webBaseUrl().toString());
        settings::write(d, apisettings::kTrustedAuthoritiesFile, rigOptions.trustedAuthorities);
        wiring::trustConfiguredAuthorities(d);
        if (qEnvironmentVariableIsSet("VANTORIX_TEST_VERBOSE"))
            d.setBool("vantorix_verbose_logging", true);
    }
    ~Rig()
    {
        endTake();
        service.reset();
    }

    ManualClock &clock() { return platform.clock(); }
    // The program's services, made as main makes them (over the memory platform).
    AppServices &app() { return m_app; }
    devservice::DevServiceState &state() { return service->state(); }
    ContentViewModel &vm() { return *shell->viewModel; }
    // The texts that reached the simulated desktop's focused field.
    QStringList pasted() const { return desktop ? desktop->inserted : QStringList(); }
    SimulatedDesktop &simulatedDesktop() { return *desktop; }

    // Puts every control back and builds a fresh pipeline on a new input file.
    // The microphone plays `file` when given, else `seconds` of a synthetic buzz.
    void beginTake(double seconds = 1.5, WavFileAudioInput::Pace pace = WavFileAudioInput::Pace::realTime,
                   const QString &file = QString())
    {
        endTake();
        socket->transcriber = devservice::TranscriptionSocketServer::Transcriber::Scripted;
        socket->sendConnected = true;
        socket->ackDelayMs = 0;
        socket->silentAfterStop = false;
        socket->dropAfterFrames = -1;
        socket->answerRequestId.reset();
        socket->errorOnStop.reset();
        state().clearFailures();
        state().clearRequests();
        clientEvents.clear();
        takesBefore = socket->takes().size();

        wav = file.isEmpty() ? writeTake(dir.filePath(QStringLiteral("mic-%1.wav").arg(++m_count)), seconds) : file;
        input = std::make_unique<WavFileAudioInput>(wav, pace);
        played = false;
        QObject::connect(
            input.get(), &WavFileAudioInput::finished, input.get(), [this] { played = true; }, Qt::DirectConnection);
        m_app.useMicrophone(input.get());

        ContentViewModel::Services services;
        services.fetchModelCatalog = false;
        services.sendTelemetry = [this](const QVariantMap &event) {
            clientEvents << event;
            m_app.api().sendTelemetry(event);
        };
        // The pipeline re-registers the device at creation and then connects
        // the socket afresh; a take starts once that is over, as in the program.
        deviceRefreshed = false;
        services.reconnectDevice = [this]() -> QCoro::Task<std::optional<VantorixConnectSession>> {
            std::optional<VantorixConnectSession> session = co_await m_app.api().reconnectDevice();
            deviceRefreshed = true;
            co_return session;
        };
        if (realDesktop) {
            // The program's own desktop layers (a test on a virtual X server).
            wiring::installDesktopServices(m_app, false);
            desktop = nullptr;
        } else {
            // A desktop with one application in front and its text field focused.
            desktop = &testsupport::installSimulatedDesktop(m_app);
            desktop->reset();
            desktop->applications().launch({kNotesPid, QStringLiteral("Notes"), QStringLiteral("notes"), {}, 0});
            SimulatedDesktop::Field field;
            field.pid = kNotesPid;
            desktop->focusField(desktop->addField(field));
        }
        if (transferTimeoutMs > 0)
            services.httpTransferTimeoutMs = [ms = transferTimeoutMs](double) { return ms; };
        wiring::FloatingSurfaceHooks surfaceHooks;
        surfaceHooks.windowlessCards = &cards;
        shell = std::make_unique<wiring::DictationShell>(m_app, std::move(services), TakeControl::Hooks{},
                                                         std::move(surfaceHooks));
        shell->connectHooks();
        if (!keepResender)
            shell->resender.reset(); // kept takes stay where the test can see them
        if (!QTest::qWaitFor([this] { return deviceRefreshed && m_app.socket().isServerReady(); }, 5000))
            qWarning("the socket was not ready before the take");
    }

    void endTake()
    {
        if (!shell)
            return;
        // Each client event is a post of its own: on a loaded machine one may
        // still be on its way, and would be counted as the next test's.
        (void)QTest::qWaitFor([this] { return state().telemetryEvents().size() >= clientEvents.size(); }, 5000);
        shell->viewModel->cancelRecording();
        shell.reset();
        if (input)
            input->stop();
        m_app.useMicrophone(nullptr);
        input.reset();
        QTest::qWait(20);
    }

    // Presses the key, plays the whole file and releases it. The take's file
    // path is returned; empty when the take did not start.
    QString recordWholeFile(bool endTail = true)
    {
        shell->takeControl->handleHotkeyPress();
        if (!QTest::qWaitFor([this] { return vm().isRecording(); }, 5000))
            return {};
        const QString file = vm().take().recordingURL.value_or(QString());
        if (!QTest::qWaitFor([this] { return played.load(); }, 10000))
            return {};
        release(endTail);
        return file;
    }

    // Releases the key; the trailing-speech wait ends on the clock when the
    // audio does not end it first (unless the test wants to stay inside it).
    void release(bool endTail = true)
    {
        shell->takeControl->stopRecordingAndTranscribe(std::nullopt);
        if (endTail && vm().hasTailFallback())
            clock().advance(1400);
    }

    // The take files left in the takes folder.
    static QStringList takeFiles() { return QDir(takes::takesDirectory()).entryList(QDir::Files); }

    QStringList clientEventNames() const
    {
        QStringList names;
        for (const auto &e : clientEvents)
            names << e.value("event").toString();
        return names;
    }
    // The last client event of that name the stand-in got; empty when none.
    QJsonObject lastStandInEvent(const QString &name)
    {
        QJsonObject last;
        for (const QJsonObject &e : state().telemetryEvents())
            if (e.value("event").toString() == name)
                last = e;
        return last;
    }
    QStringList standInEventNames()
    {
        QStringList names;
        for (const auto &e : state().telemetryEvents())
            names << e.value("event").toString();
        return names;
    }
    // The stand-in got exactly these client events. Each event is a post of its
    // own, so they may arrive in another order than they were sent.
    bool standInGotEvents(QStringList events)
    {
        QStringList got = standInEventNames();
        got.sort();
        events.sort();
        return got == events;
    }
    int uploads() { return int(state().requestsTo("POST", "/vantorix/transcribe").size()); }
    // The socket takes of this test.
    QList<devservice::SocketTake> socketTakes() const { return socket->takes().mid(takesBefore); }

    // Advances the pipeline's clock in steps, letting network answers in between.
    void advance(qint64 ms, qint64 step = 500)
    {
        for (qint64 done = 0; done < ms; done += step) {
            clock().advance(std::min(step, ms - done));
            QTest::qWait(5);
        }
    }

    platform::MemoryServices platform;
    // The verbose switch follows the settings, as in the program.
    wiring::VerboseLoggingFollower verboseLogging{platform.defaults()};

private:
    // Made after the platform and gone before it; the pipelines below go first.
    AppServices m_app{platform.services()};

public:
    QTemporaryDir dir;
    std::unique_ptr<devservice::DevService> service;
    devservice::TranscriptionSocketServer *socket = nullptr;
    bool started = false;
    std::unique_ptr<WavFileAudioInput> input;
    std::atomic<bool> played{false};
    // The take's cards where no widget application runs, kept for inspection.
    MemoryCardSurfaces cards;
    std::unique_ptr<wiring::DictationShell> shell;
    SimulatedDesktop *desktop = nullptr;
    bool realDesktop = false; // the X11 and AT-SPI layers in place of the simulated desktop
    static constexpr qint64 kNotesPid = 4242;
    bool deviceRefreshed = false;
    QList<QVariantMap> clientEvents;
    // For the next beginTake(): keep the program's re-sender of kept takes, and
    // a transfer time-out of HTTP attempts other than the program's.
    bool keepResender = false;
    int transferTimeoutMs = 0;
    QString wav;
    qsizetype takesBefore = 0;

private:
    int m_count = 0;
};

// A test class on one rig: the stand-in and the session live for the class,
// each test's take ends with it, and nothing kept outlives the test.
class RigTest : public QObject {
    Q_OBJECT
protected:
    std::unique_ptr<Rig> rig;

private Q_SLOTS:
    void initTestCase()
    {
        rig = std::make_unique<Rig>();
        QVERIFY(rig->started);
    }
    void cleanupTestCase() { rig.reset(); }
    void cleanup()
    {
        rig->endTake();
        rig->app().unsent().removeAll();
    }
};

} // namespace standin
