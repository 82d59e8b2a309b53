#pragma once
#include "support/TakeStateDriver.h"
// A dictation view model wired to memory settings, a hand-driven clock, a
// recording socket and HTTP layer, and a signed-in user.

#include "FakeDictationRoles.h"
#include "FakeDictationSocket.h"
#include "MemoryLoginItemService.h"
#include "pipeline/ContentViewModel.h"
#include "pipeline/DictationPreferences.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/memory/MemoryContactsProvider.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <sndfile.h>
#include <vector>

namespace harness {

class FakeCall : public HTTPCall {
public:
    void cancel() override { cancelled = true; }
    bool cancelled = false;
};

struct Post {
    QNetworkRequest request;
    QByteArray body;
    ContentViewModel::HTTPCompletion complete;
    std::shared_ptr<FakeCall> call;
    bool hasPart(const QString &name, const QString &value) const
    {
        return body.contains(QString("name=\"%1\"\r\n\r\n%2\r\n").arg(name, value).toUtf8());
    }
};

inline HTTPAnswerInput ok(const QByteArray &body)
{
    HTTPAnswerInput in;
    in.status = 200;
    in.data = body;
    return in;
}

inline HTTPAnswerInput status(int code)
{
    HTTPAnswerInput in;
    in.status = code;
    return in;
}

// A dictation fixture: memory settings, a hand-driven clock, a recording
// socket and HTTP layer, and a signed-in user.
// A microphone side that records what the take start asks of it.
class FakeTakeCapture : public TakeCapture {
public:
    QString startError;
    QStringList startedPaths;
    bool running = false;
    bool streamsToSocket = false;
    double beforeRelease = 0;
    std::optional<double> tailStart;
    std::optional<QString> bluetoothOriginal;
    QStringList restored;
    int releases = 0;

    QString start(const QString &path, std::function<void(const AudioBuffer &)> socketAudio) override
    {
        startedPaths << path;
        streamsToSocket = bool(socketAudio);
        m_socketAudio = std::move(socketAudio);
        running = startError.isEmpty();
        return startError;
    }
    void release() override
    {
        running = false;
        ++releases;
    }
    bool isRunning() const override { return running; }
    std::optional<QString> fileFailure;
    double captured = 0;
    std::optional<QString> takeFileFailure() const override { return fileFailure; }
    double capturedSeconds() const override { return captured; }
    double secondsBeforeRelease() const override { return beforeRelease; }
    void beginTail(std::optional<double>, double now) override { tailStart = now; }
    std::optional<double> tailStartedAt() const override { return tailStart; }
    std::optional<QString> moveOffBluetooth() override { return bluetoothOriginal; }
    void restoreInputDevice(const QString &id) override { restored << id; }
    // One block of mono 16 kHz audio, as the capture hands it to the socket.
    void deliverSocketAudio(const std::vector<float> &samples)
    {
        if (m_socketAudio)
            m_socketAudio(AudioBuffer{AudioFormat{16000, 1}, samples});
    }

private:
    std::function<void(const AudioBuffer &)> m_socketAudio;
};

struct Harness {
    QTemporaryDir dir;
    UserDefaults defaults;
    ManualClock clock;
    NotificationCenter notifications;
    FakeDictationSocket socket;
    FakeTakeCapture capture;
    MemoryLoginItemService loginItems;
    MemoryContactsProvider contacts{ContactsProvider::AuthorizationStatus::Authorized};
    QList<QVariantMap> events;
    QList<Post> posts;
    QStringList completions;
    QList<std::pair<QString, QString>> kept; // file, reason
    bool keepAccepts = true;
    QString asrEngine = "server";
    std::shared_ptr<OpenRouterTranscription::Cancellation> directCancellation; // the last direct take's
    int unsentRetries = 0;
    int deviceRefreshes = 0;
    // The answer of the device registration; none: it failed.
    std::optional<VantorixConnectSession> renewedSession;
    // What the view model asks of other subsystems.
    FakeDictationRoles roles;
    std::unique_ptr<ContentViewModel> vm;

    Harness()
    {
        defaults.setString("connected_user_email", "a@example.com");
        vm = std::make_unique<ContentViewModel>(services());
        QObject::connect(vm.get(), &ContentViewModel::transcriptionCompleted, vm.get(),
                         [this](const QString &t) { completions << t; });
    }

    // The fakes above as a view model's collaborators.
    ContentViewModel::Services services()
    {
        ContentViewModel::Services s;
        s.defaults = &defaults;
        s.clock = &clock;
        s.scheduler = &clock;
        s.notifications = &notifications;
        s.socket = &socket;
        s.loginItems = &loginItems;
        s.contacts = &contacts;
        s.sendTelemetry = [this](const QVariantMap &e) { events << e; };
        s.deviceID = [] { return QStringLiteral("dev-1"); };
        s.accessToken = [] { return std::optional<QString>("tok"); };
        s.defaultChatModel = [] { return QStringLiteral("chat-x"); };
        s.agentASREngine = [this] { return asrEngine; };
        s.authorizedRequest = [](const QString &path, const QString &) {
            return QNetworkRequest(QUrl("http://127.0.0.1:9" + path));
        };
        s.post = [this](const QNetworkRequest &r, const QByteArray &b, ContentViewModel::HTTPCompletion c) {
            auto call = std::make_shared<FakeCall>();
            posts << Post{r, b, std::move(c), call};
            return call;
        };
        s.keepUnsent = [this](const QString &file, const QString &reason, double,
                              const std::optional<TakeTranslation> &) {
            if (keepAccepts)
                kept << std::make_pair(file, reason);
            return keepAccepts;
        };
        s.frontmostApplicationName = [] { return QStringLiteral("Editor"); };
        s.capture = &capture;
        s.fetchModelCatalog = false;
        s.roles = roles.all();
        // OpenRouter answers late, after 100 ms.
        s.openRouterTranscribe =
            [this](QByteArray, QString, QString, std::function<void(int)>,
                   std::shared_ptr<OpenRouterTranscription::Cancellation> c) -> QCoro::Task<QString> {
            directCancellation = c;
            co_await QtConcurrent::run([] { QThread::msleep(100); });
            co_return QStringLiteral("late answer");
        };
        s.retryUnsent = [this] { ++unsentRetries; };
        s.reconnectDevice = [this]() -> QCoro::Task<std::optional<VantorixConnectSession>> {
            ++deviceRefreshes;
            co_return std::optional<VantorixConnectSession>(renewedSession); // a copy: kept for the next call
        };
        return s;
    }

    QString take(double seconds, const QString &name = "take.wav")
    {
        const QString path = dir.filePath(name);
        SF_INFO info{};
        info.samplerate = 16000;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
        std::vector<short> samples(size_t(seconds * 16000), 200);
        sf_write_short(f, samples.data(), sf_count_t(samples.size()));
        sf_close(f);
        TakeStateDriver::take(*vm).recordingURL = path;
        return path;
    }

    QStringList eventNames() const
    {
        QStringList n;
        for (const auto &e : events)
            n << e.value("event").toString();
        return n;
    }
    QVariantMap event(const QString &name) const
    {
        for (const auto &e : events)
            if (e.value("event").toString() == name)
                return e;
        return {};
    }
    QVariantMap data() const { return {{"request_id", vm->take().pendingNetworkRequest->idText()}}; }
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

} // namespace harness
