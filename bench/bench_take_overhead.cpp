// The dictation client's own time per take and its memory over many takes in
// a row, against the stand-in service answering at once.
//
// One take: the view model starts (take file, socket "start"), 2 s of audio go
// through the capture to the take file and the socket, the key is released,
// the trailing-speech wait ends, and the text comes back and is routed to the
// insertion target. Timed: from the end of the trailing-speech wait to the
// text handed to insertion. The same exchange with a bare client (a plain
// QWebSocket, or the program's take upload posting the same file) runs before
// every take against the same stand-in; the client's own time is the take's
// time minus that round trip. For HTTP the same file is also posted as one
// write on a plain socket without Nagle's delay (what curl does) and through a
// Qt network access manager, so the upload's own delay shows beside them.
//
// Over TLS ("https": the stand-in's second service, with a certificate of a
// throwaway authority made with openssl that the client trusts through its
// setting) the HTTP takes run once in clear and once over TLS; the bare client
// is the take upload on a connection opened ahead in the same way as the
// take's (TCP and TLS handshake done before the post), and the release-to-text
// medians of both are compared.
//
// The stand-in runs in a child process forked before Qt starts: it keeps
// every take's audio and every request for inspection, which must not count
// as the client's memory.
//
//   bench_take_overhead [takes=1000] [transport=both|socket|http|https]

#include "ProcessStatus.h"
#include "api/TakeUpload.h"
#include "api/TrustedAuthorities.h"
#include "api/UploadConnections.h"
#include "pipeline/ContentViewModel.h"
#include "pipeline/DictationPreferences.h"
#include "pipeline/HTTPTranscriptionRequest.h"
#include "support/MemoryInsertionTarget.h"
#include "pipeline/TakeFiles.h"
#include "pipeline/TranscriptRouter.h"
#include "app/AppServices.h"
#include "app/PipelineWiring.h"

#include "foundation/SessionCredentialStore.h"
#include "foundation/VantorixSessionManager.h"
#include "transcription/WebSocketService.h"

#include "devservice/DevService.h"
#include "devservice/transcription/TranscriptionSocket.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Platform.h"
#include "platform/UserDefaults.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kText = QStringLiteral("Please send the quarterly report to the whole team before Friday noon.");
const QString kEmail = QStringLiteral("bench@example.com");
constexpr int kWarmUpTakes = 10;
constexpr double kTakeSeconds = 2.0;
constexpr int kMicRate = 48000;
constexpr int kBufferFrames = 4096;

QElapsedTimer g_clock;
qint64 nowNs()
{
    return g_clock.nsecsElapsed();
}

using bench::statusKb;

// Bytes of the main heap arena in use (a leak shows here even when the
// resident set hides it in freed pages); worker threads' arenas are not counted.
long heapInUseKb()
{
    const struct mallinfo2 info = mallinfo2();
    return long((info.uordblks + info.hblkhd) / 1024);
}

// Runs the event loop (a real one, so deferred deletions happen as in the
// application) until the condition holds; false after the time-out.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000)
{
    if (condition())
        return true;
    QEventLoop loop;
    auto check = [&] {
        if (condition())
            loop.exit(0);
    };
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, check);
    QTimer poll; // in case the dispatcher never blocks
    QObject::connect(&poll, &QTimer::timeout, &loop, check);
    poll.start(5);
    // A timer of this scope: a single-shot one would stay registered until it
    // fires, long after the wait, and pile up in the heap being measured.
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, [&] { loop.exit(1); });
    timeout.start(timeoutMs);
    return loop.exec() == 0;
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ms);
    loop.exec();
}

// Speech-like microphone input: a 120 Hz buzz with harmonics in 200 ms
// syllables over a little noise.
std::vector<float> synthSpeech(int frames)
{
    std::vector<float> out(size_t(frames), 0.0f);
    quint32 seed = 7;
    for (int n = 0; n < frames; ++n) {
        const double t = double(n) / kMicRate;
        const double syllable = std::fmod(t, 0.5) < 0.2 ? 1.0 : 0.0;
        double v = 0;
        for (int h = 1; h <= 8; ++h)
            v += std::sin(2 * M_PI * 120 * h * t) / h;
        seed = seed * 1664525u + 1013904223u;
        const double noise = (double(seed >> 8) / double(1u << 24)) - 0.5;
        out[size_t(n)] = float(0.08 * syllable * v + 0.01 * noise);
    }
    return out;
}

// The microphone side of a take without a microphone: the audio is fed by
// hand, written to the take file as 16 kHz 16-bit WAV and handed to the socket
// as the input tap would.
class FedCapture : public TakeCapture {
public:
    QString start(const QString &takePath, std::function<void(const AudioBuffer &)> socketAudio) override
    {
        SF_INFO info{};
        info.samplerate = 16000;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        m_file = sf_open(QFile::encodeName(takePath).constData(), SFM_WRITE, &info);
        if (!m_file)
            return QString::fromUtf8(sf_strerror(nullptr));
        m_socketAudio = std::move(socketAudio);
        m_fed = 0;
        return {};
    }
    void release() override
    {
        if (m_file)
            sf_close(m_file);
        m_file = nullptr;
        m_socketAudio = {};
    }
    bool isRunning() const override { return m_file != nullptr; }
    double secondsBeforeRelease() const override { return double(m_fed) / kMicRate; }
    void beginTail(std::optional<double>, double now) override { m_tailStart = now; }
    std::optional<double> tailStartedAt() const override { return m_tailStart; }
    std::optional<QString> moveOffBluetooth() override { return std::nullopt; }
    void restoreInputDevice(const QString &) override {}

    void feed(const std::vector<float> &audio)
    {
        AudioBuffer buffer;
        buffer.format = AudioFormat{double(kMicRate), 1};
        std::vector<short> pcm;
        for (size_t at = 0; at < audio.size(); at += kBufferFrames) {
            const size_t n = std::min<size_t>(kBufferFrames, audio.size() - at);
            buffer.samples.assign(audio.begin() + qsizetype(at), audio.begin() + qsizetype(at + n));
            pcm.clear();
            for (size_t i = 0; i < n; i += 3)
                pcm.push_back(short(std::clamp(buffer.samples[i], -1.0f, 1.0f) * 32767.0f));
            sf_write_short(m_file, pcm.data(), sf_count_t(pcm.size()));
            if (m_socketAudio)
                m_socketAudio(buffer);
            m_fed += qint64(n);
        }
    }

private:
    SNDFILE *m_file = nullptr;
    std::function<void(const AudioBuffer &)> m_socketAudio;
    qint64 m_fed = 0;
    std::optional<double> m_tailStart;
};

// Notes when the text reaches insertion; keeps only the last one.
class TimedInsertion : public MemoryInsertionTarget {
public:
    void paste(const QString &text) override
    {
        pastedAtNs = nowNs();
        last = text;
        ++count;
    }
    qint64 pastedAtNs = -1;
    QString last;
    int count = 0;
};

struct Stats {
    std::vector<double> us;
    void add(double v) { us.push_back(v); }
    double pct(double p) const
    {
        std::vector<double> s = us;
        std::sort(s.begin(), s.end());
        return s.empty() ? 0 : s[std::min(s.size() - 1, size_t(p * double(s.size() - 1) + 0.5))];
    }
    double median() const { return pct(0.5); }
    // The median of the takes [from, to).
    double medianOf(size_t from, size_t to) const
    {
        Stats part;
        part.us.assign(us.begin() + qsizetype(std::min(from, us.size())),
                       us.begin() + qsizetype(std::min(to, us.size())));
        return part.median();
    }
    double max() const { return us.empty() ? 0 : *std::max_element(us.begin(), us.end()); }
};

void printStats(const char *what, const Stats &s)
{
    std::printf("  %-34s median %8.0f us   p95 %8.0f us   max %8.0f us\n", what, s.median(), s.pct(0.95), s.max());
}

// ---- the stand-in, in its own process --------------------------------------

// One service of the stand-in: plain, or TLS with the certificate in `tlsFolder`.
std::unique_ptr<devservice::DevService> startService(const QString &tlsFolder)
{
    devservice::DevService::Options options;
    options.testControl = true;
    if (!tlsFolder.isEmpty()) {
        QFile cert(tlsFolder + QStringLiteral("/server.pem"));
        QFile key(tlsFolder + QStringLiteral("/server.key"));
        if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
            return nullptr;
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(cert.readAll(), QSsl::Pem));
        tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        options.tls = tls;
    }
    auto service = std::make_unique<devservice::DevService>(options);
    service->state().defaultTranscription = kText;
    devservice::TranscriptionSocketServer *socket = devservice::TranscriptionSocketServer::install(*service);
    socket->transcriber = devservice::TranscriptionSocketServer::Transcriber::Scripted;
    QString error;
    if (!service->start(&error)) {
        std::fprintf(stderr, "stand-in: %s\n", qPrintable(error));
        return nullptr;
    }
    return service;
}

int runStandIn(int argc, char **argv, int portsFd, const QString &tlsFolder)
{
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    QCoreApplication app(argc, argv);
    const std::unique_ptr<devservice::DevService> service = startService(QString());
    const std::unique_ptr<devservice::DevService> secure = tlsFolder.isEmpty() ? nullptr : startService(tlsFolder);
    if (!service || (!tlsFolder.isEmpty() && !secure))
        return 1;
    const QByteArray ports = QByteArray::number(service->apiPort()) + ' '
        + QByteArray::number(secure ? secure->apiPort() : 0) + '\n';
    if (write(portsFd, ports.constData(), size_t(ports.size())) != ports.size())
        return 1;
    close(portsFd);
    return app.exec();
}

// A throwaway authority (ca.pem) and the stand-in's certificate for 127.0.0.1
// signed by it (server.pem, server.key) in `folder`, made with openssl.
bool makeCertificates(const QString &folder)
{
    // Before Qt starts (the stand-in is forked after): plain processes. The
    // folder is the scratch folder made by mkdtemp, free of shell syntax.
    const QByteArray in = "cd '" + QFile::encodeName(folder) + "' && ";
    const char *ec = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    const QByteArray steps[] = {
        "printf 'subjectAltName=IP:127.0.0.1\\nbasicConstraints=CA:FALSE\\nextendedKeyUsage=serverAuth\\n'"
        " > server.ext",
        QByteArray("openssl req -x509 ") + ec
            + " -keyout ca.key -out ca.pem -days 2 -subj /CN=Bench-Authority"
              " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign",
        QByteArray("openssl req ") + ec + " -keyout server.key -out server.csr -subj /CN=127.0.0.1",
        "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2"
        " -extfile server.ext",
    };
    for (const QByteArray &step : steps)
        if (std::system((in + step + " >/dev/null 2>&1").constData()) != 0)
            return false;
    return true;
}

// ---- the bare round trips ---------------------------------------------------

// A plain socket client speaking the take's messages.
class BareSocket {
public:
    bool open(const QUrl &url, const QString &token)
    {
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString &text) {
            const QString type =
                QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("type")).toString();
            if (type == QLatin1String("transcription"))
                answeredAtNs = nowNs();
            last = type;
        });
        QNetworkRequest request(url);
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        m_socket.open(request);
        return waitUntil([this] { return last == QLatin1String("connected"); });
    }

    // start, the take's frames, stop -> "transcription"; the stop's round trip in us.
    std::optional<double> exchange(const QList<QByteArray> &frames, int n)
    {
        last.clear();
        m_socket.sendTextMessage(QStringLiteral(R"({"type":"start","sample_rate":16000,"audio_format":"int16"})"));
        if (!waitUntil([this] { return last == QLatin1String("recording_started"); }))
            return std::nullopt;
        for (const QByteArray &frame : frames)
            m_socket.sendBinaryMessage(frame);
        if (!waitUntil([this] { return m_socket.bytesToWrite() == 0; }))
            return std::nullopt;
        settle(5); // as the take: the frames are in before the stop
        const QString stop = QStringLiteral(R"({"type":"stop","chat_mode":false,"request_id":"bare-%1"})").arg(n);
        answeredAtNs = -1;
        const qint64 sentAt = nowNs();
        m_socket.sendTextMessage(stop);
        if (!waitUntil([this] { return answeredAtNs >= 0; }))
            return std::nullopt;
        return double(answeredAtNs - sentAt) / 1000.0;
    }

private:
    QWebSocket m_socket;
    QString last;
    qint64 answeredAtNs = -1;
};

// The same take file posted through a Qt network access manager (for
// comparison: its HTTP/1 channel leaves Nagle's algorithm on); its round trip in us.
std::optional<double> bareHTTP(QNetworkAccessManager &network, const QUrl &base, const QString &token,
                               const QByteArray &wav, int n)
{
    MultipartFormBuilder form(newMultipartBoundary());
    form.addText(QStringLiteral("device_id"), QStringLiteral("bench"));
    form.addText(QStringLiteral("request_id"), QStringLiteral("bare-%1").arg(n));
    form.addText(QStringLiteral("model"), QStringLiteral("microsoft/mai-transcribe-2"));
    form.addText(QStringLiteral("language"), QStringLiteral("auto"));
    form.addFile(QStringLiteral("audio_file"), QStringLiteral("audio.wav"), QStringLiteral("audio/wav"), wav);
    QNetworkRequest request(base.resolved(QUrl(QStringLiteral("/vantorix/transcribe"))));
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, form.contentType());
    const QByteArray body = form.finish();
    qint64 doneAt = -1;
    const qint64 sentAt = nowNs();
    QNetworkReply *reply = network.post(request, body);
    QObject::connect(reply, &QNetworkReply::finished, [&] { doneAt = nowNs(); });
    const bool done = waitUntil([&] { return doneAt >= 0; });
    const bool ok = done && reply->error() == QNetworkReply::NoError;
    if (!ok)
        std::fprintf(stderr, "bare HTTP: %s %s\n", qPrintable(reply->errorString()), reply->readAll().constData());
    QObject::disconnect(reply, nullptr, nullptr, nullptr);
    reply->abort();
    reply->deleteLater();
    if (!ok)
        return std::nullopt;
    return double(doneAt - sentAt) / 1000.0;
}

// The same post through the program's own take upload (api/TakeUpload); its
// round trip in us. With connections, the connection is opened ahead and the
// post waits until it is ready (TCP and, for https, the TLS handshake).
std::optional<double> uploaderHTTP(Scheduler &scheduler, const QUrl &base, const QString &token, const QByteArray &wav,
                                   int n, UploadConnections *connections = nullptr)
{
    MultipartFormBuilder form(newMultipartBoundary());
    form.addText(QStringLiteral("device_id"), QStringLiteral("bench"));
    form.addText(QStringLiteral("request_id"), QStringLiteral("upload-%1").arg(n));
    form.addText(QStringLiteral("model"), QStringLiteral("microsoft/mai-transcribe-2"));
    form.addText(QStringLiteral("language"), QStringLiteral("auto"));
    form.addFile(QStringLiteral("audio_file"), QStringLiteral("audio.wav"), QStringLiteral("audio/wav"), wav);
    QNetworkRequest request(base.resolved(QUrl(QStringLiteral("/vantorix/transcribe"))));
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, form.contentType());
    request.setTransferTimeout(10000);
    const QByteArray body = form.finish();
    if (connections) {
        // Opened ahead, as a take's is while its audio is recorded.
        connections->open(request);
        if (!waitUntil([connections] { return connections->isReady(); }))
            return std::nullopt;
    }
    std::optional<TakeUpload::Answer> answer;
    qint64 doneAt = -1;
    const qint64 sentAt = nowNs();
    TakeUpload *upload = TakeUpload::post(request, body, scheduler, {}, nullptr, connections);
    QObject::connect(upload, &TakeUpload::finished, [&](const TakeUpload::Answer &a) {
        doneAt = nowNs();
        answer = a;
    });
    if (!waitUntil([&] { return doneAt >= 0; })) {
        upload->cancel();
        return std::nullopt;
    }
    if (answer->failure != TakeUpload::Failure::None || answer->status != 200) {
        std::fprintf(stderr, "uploader: %s %d %s\n", qPrintable(answer->errorText), answer->status,
                     answer->body.constData());
        return std::nullopt;
    }
    return double(doneAt - sentAt) / 1000.0;
}

// The same post as one write on a plain TCP connection without Nagle's delay
// (what curl does), kept open between posts; its round trip in us.
class RawHTTP {
public:
    ~RawHTTP() { closeSocket(); }

    std::optional<double> post(const QUrl &base, const QString &token, const QByteArray &wav, int n)
    {
        MultipartFormBuilder form(newMultipartBoundary());
        form.addText(QStringLiteral("device_id"), QStringLiteral("bench"));
        form.addText(QStringLiteral("request_id"), QStringLiteral("raw-%1").arg(n));
        form.addText(QStringLiteral("model"), QStringLiteral("microsoft/mai-transcribe-2"));
        form.addText(QStringLiteral("language"), QStringLiteral("auto"));
        form.addFile(QStringLiteral("audio_file"), QStringLiteral("audio.wav"), QStringLiteral("audio/wav"), wav);
        const QByteArray body = form.finish();
        QByteArray request = "POST /vantorix/transcribe HTTP/1.1\r\nHost: " + base.host().toLatin1() + ":"
            + QByteArray::number(base.port()) + "\r\nAuthorization: Bearer " + token.toUtf8() + "\r\nContent-Type: "
            + form.contentType() + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        if (m_fd < 0 && !connectTo(quint16(base.port())))
            return std::nullopt;
        const qint64 sentAt = nowNs();
        for (qsizetype done = 0; done < request.size();) {
            const ssize_t w = ::send(m_fd, request.constData() + done, size_t(request.size() - done), MSG_NOSIGNAL);
            if (w <= 0) {
                closeSocket();
                return std::nullopt;
            }
            done += w;
        }
        // The answer: headers, then Content-Length bytes.
        QByteArray answer;
        qsizetype headerEnd = -1;
        qint64 length = -1;
        char chunk[65536];
        while (headerEnd < 0 || answer.size() < headerEnd + 4 + length) {
            const ssize_t r = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (r <= 0) {
                closeSocket();
                return std::nullopt;
            }
            answer.append(chunk, r);
            if (headerEnd < 0 && (headerEnd = answer.indexOf("\r\n\r\n")) >= 0) {
                const QByteArray head = answer.left(headerEnd).toLower();
                const qsizetype at = head.indexOf("content-length:");
                length = at < 0 ? 0 : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
                if (!answer.startsWith("HTTP/1.1 200")) {
                    std::fprintf(stderr, "raw HTTP: %s\n", answer.left(headerEnd).constData());
                    closeSocket();
                    return std::nullopt;
                }
            }
        }
        return double(nowNs() - sentAt) / 1000.0;
    }

private:
    bool connectTo(quint16 port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            closeSocket();
            return false;
        }
        return true;
    }
    void closeSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    int m_fd = -1;
};

// ---- the takes ----------------------------------------------------------------

struct Pipeline {
    AppServices &app;
    FedCapture capture;
    TimedInsertion insertion;
    std::unique_ptr<ContentViewModel> vm;
    std::unique_ptr<TranscriptRouter> router;

    explicit Pipeline(AppServices &app) : app(app)
    {
        ContentViewModel::Services services;
        services.capture = &capture;
        vm = std::make_unique<ContentViewModel>(wiring::withApplicationServices(app, services));
        router = std::make_unique<TranscriptRouter>(*vm, insertion, TranscriptRouter::Roles{},
                                                    TranscriptRouter::Hooks{});
        connectDictationShell(*vm, *router, app.notifications(), [] {});
    }

    bool idle() const
    {
        return !vm->isRecording() && !vm->isTranscribing() && !vm->take().pendingNetworkRequest
            && !vm->take().isStartingRecording;
    }

    // One take; the time from the tail's end to insertion in us, or the failure.
    std::optional<double> take(const std::vector<float> &audio, bool socket, QString *failure)
    {
        const int pastedBefore = insertion.count;
        vm->startRecording();
        if (!capture.isRunning()) {
            *failure = QStringLiteral("the take did not start: ") + vm->permissionStatusMessage();
            return std::nullopt;
        }
        WebSocketService &ws = app.socket();
        if (socket && !waitUntil([&] { return ws.isStreamingEnabled(); })) {
            *failure = QStringLiteral("no recording_started from the socket");
            return std::nullopt;
        }
        capture.feed(audio);
        if (socket && !waitUntil([&] { return ws.audioBufferBytes() == 0 && ws.pendingAudioSends() == 0; })) {
            *failure = QStringLiteral("the audio did not drain to the socket");
            return std::nullopt;
        }
        settle(5); // the frames are in before the key goes up
        vm->stopRecording(std::nullopt);
        if (!vm->hasTailFallback()) {
            *failure = QStringLiteral("no trailing-speech wait began");
            return std::nullopt;
        }
        const qint64 tailEnd = nowNs();
        vm->recordingTailFinished(QStringLiteral("quiet"));
        if (!waitUntil([&] { return insertion.count > pastedBefore; })) {
            *failure = QStringLiteral("no text reached insertion: ") + vm->permissionStatusMessage();
            return std::nullopt;
        }
        const double us = double(insertion.pastedAtNs - tailEnd) / 1000.0;
        if (insertion.last != kText) {
            *failure = QStringLiteral("wrong text inserted: ") + insertion.last;
            return std::nullopt;
        }
        if (!waitUntil([&] { return idle(); })) {
            *failure = QStringLiteral("the view model did not return to idle");
            return std::nullopt;
        }
        return us;
    }
};

// The session's current token: the client renews it at start-up.
QString currentToken(AppServices &app)
{
    return app.credentials().loadAccessToken().value_or(QString());
}

// Signs in on the stand-in and points the client at it; the API origin.
std::optional<QUrl> signIn(AppServices &app, quint16 apiPort, bool tls = false)
{
    const QUrl base(
        QStringLiteral("%1://127.0.0.1:%2").arg(tls ? QLatin1String("https") : QLatin1String("http")).arg(apiPort));
    QNetworkAccessManager network;
    QNetworkRequest request(base.resolved(QUrl(QStringLiteral("/__control/session"))));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("email"), kEmail},
                                                      {QStringLiteral("device_id"), app.sessionManager().deviceID()}})
                                .toJson(QJsonDocument::Compact);
    QNetworkReply *reply = network.post(request, body);
    if (!waitUntil([reply] { return reply->isFinished(); }))
        return std::nullopt;
    const QString token =
        QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("access_token")).toString();
    reply->deleteLater();
    if (token.isEmpty() || !app.credentials().saveAccessToken(token))
        return std::nullopt;
    UserDefaults &d = app.defaults();
    d.setBool(QStringLiteral("useLocalServer"), true);
    d.setString(QStringLiteral("localNodeURL"), base.toString());
    d.setBool(QStringLiteral("is_connected_to_webapp"), true);
    d.setString(QStringLiteral("connected_user_email"), kEmail);
    return base;
}

QList<QByteArray> socketFrames(const std::vector<float> &audio)
{
    QList<QByteArray> frames;
    for (size_t at = 0; at < audio.size(); at += kBufferFrames) {
        const int n = int(std::min<size_t>(kBufferFrames, audio.size() - at));
        frames << pcm16Data(audio.data() + at, n, kMicRate);
    }
    return frames;
}

QByteArray wavBytes(const std::vector<float> &audio, const QString &path)
{
    FedCapture writer;
    writer.start(path, {});
    writer.feed(audio);
    writer.release();
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    f.remove();
    return bytes;
}

// Runs the warm-up and the counted takes of one transport; false on a failure.
// The median of the timed takes goes to `takeMedianUs` when given.
bool runPhase(const char *name, bool socket, int takes, Pipeline &pipeline, const QUrl &origin,
              const std::vector<float> &audio, double *takeMedianUs = nullptr)
{
    const bool tls = origin.scheme() == QLatin1String("https");
    UploadConnections bareConnections;
    pipeline.vm->preferences().setUseWebSocket(socket);
    const QList<QByteArray> frames = socketFrames(audio);
    const QByteArray wav = wavBytes(audio,
                                    QDir(qEnvironmentVariable("XDG_CACHE_HOME")).filePath(QStringLiteral("bare.wav")));
    BareSocket bareSocket;
    QNetworkAccessManager bareNetwork;
    if (socket) {
        QUrl url = origin;
        url.setScheme(QStringLiteral("ws"));
        url.setPath(QStringLiteral("/vantorix"));
        if (!bareSocket.open(url, currentToken(pipeline.app))) {
            std::fprintf(stderr, "%s: the bare socket did not connect\n", name);
            return false;
        }
    }

    RawHTTP rawHTTP;
    Stats take, bare, own, raw, qt;
    for (Stats *s : {&take, &bare, &own, &raw, &qt})
        s->us.reserve(size_t(takes)); // the harness's own lists must not grow in the heap being measured
    std::vector<long> rssEvery100, heapEvery100;
    rssEvery100.reserve(size_t(takes / 100 + 1));
    heapEvery100.reserve(size_t(takes / 100 + 1));
    long rssAfter100 = -1, heapAfter100 = -1;
    for (int i = -kWarmUpTakes; i < takes; ++i) {
        // The bare client: a plain QWebSocket, or the program's own take
        // upload without the pipeline around it.
        const std::optional<double> round = socket
            ? bareSocket.exchange(frames, i)
            : uploaderHTTP(pipeline.app.scheduler(), origin, currentToken(pipeline.app), wav, i, &bareConnections);
        if (!round) {
            std::fprintf(stderr, "%s: bare round trip %d failed\n", name, i);
            return false;
        }
        std::optional<double> rawRound, qtRound;
        if (!socket && !tls && !(rawRound = rawHTTP.post(origin, currentToken(pipeline.app), wav, i))) {
            std::fprintf(stderr, "%s: raw post %d failed\n", name, i);
            return false;
        }
        if (!socket && !tls && !(qtRound = bareHTTP(bareNetwork, origin, currentToken(pipeline.app), wav, i))) {
            std::fprintf(stderr, "%s: Qt network manager post %d failed\n", name, i);
            return false;
        }
        QString failure;
        const std::optional<double> us = pipeline.take(audio, socket, &failure);
        if (!us) {
            std::fprintf(stderr, "%s: take %d failed: %s\n", name, i, qPrintable(failure));
            return false;
        }
        if (i < 0)
            continue;
        take.add(*us);
        bare.add(*round);
        if (rawRound)
            raw.add(*rawRound);
        if (qtRound)
            qt.add(*qtRound);
        own.add(*us - *round);
        if ((i + 1) % 100 == 0) {
            rssEvery100.push_back(statusKb("VmRSS:"));
            heapEvery100.push_back(heapInUseKb());
            if (i + 1 == 100) {
                rssAfter100 = rssEvery100.back();
                heapAfter100 = heapEvery100.back();
            }
        }
    }
    settle(200); // let the last telemetry posts and deferred deletions finish
    const long rssEnd = statusKb("VmRSS:");
    const long heapEnd = heapInUseKb();
    const int leftFiles = int(QDir(takes::takesDirectory()).entryList(QDir::Files).size());

    std::printf("%s: %d takes of %.1f s (after %d warm-up takes)\n", name, takes, kTakeSeconds, kWarmUpTakes);
    printStats("tail end -> text to insertion", take);
    printStats(socket ? "bare socket stop -> transcription" : "bare take upload post -> answer", bare);
    printStats("client's own (take - bare, per take)", own);
    if (takeMedianUs)
        *takeMedianUs = take.median();
    if (!socket && !tls) {
        printStats("raw socket post -> answer (no Nagle)", raw);
        printStats("Qt network manager post -> answer", qt);
        std::printf("  take upload / raw socket post, medians: %.2f\n", bare.median() / raw.median());
        std::printf("  Qt network manager / raw socket post, medians: %.2f\n", qt.median() / raw.median());
        std::printf("  take / raw socket post, medians: %.2f\n", take.median() / raw.median());
    }
    std::printf("  client's own from the medians: %.0f us\n", take.median() - bare.median());
    std::printf("  client's own, median of every 100 takes (us):");
    for (size_t from = 0; from + 100 <= own.us.size(); from += 100)
        std::printf(" %.0f", own.medianOf(from, from + 100));
    std::printf("\n");
    std::printf("  RSS after 100 takes %ld kB, at the end %ld kB (%+ld kB), peak %ld kB\n", rssAfter100, rssEnd,
                rssEnd - rssAfter100, statusKb("VmHWM:"));
    std::printf("  RSS every 100 takes (kB):");
    for (long kb : rssEvery100)
        std::printf(" %ld", kb);
    std::printf("\n  heap in use after 100 takes %ld kB, at the end %ld kB (%+ld kB)\n", heapAfter100, heapEnd,
                heapEnd - heapAfter100);
    std::printf("  heap in use every 100 takes (kB):");
    for (long kb : heapEvery100)
        std::printf(" %ld", kb);
    std::printf("\n  take files left behind: %d\n", leftFiles);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    const int takes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const QByteArray transport = argc > 2 ? QByteArray(argv[2]) : QByteArray("both");
    if (transport != "both" && transport != "socket" && transport != "http" && transport != "https") {
        std::fprintf(stderr, "usage: bench_take_overhead [takes=1000] [transport=both|socket|http|https]\n");
        return 2;
    }

    // Settings, logs and take files go to a scratch folder, never the user's.
    char scratch[] = "/tmp/bench_take_overhead.XXXXXX";
    if (!mkdtemp(scratch)) {
        std::perror("mkdtemp");
        return 1;
    }
    for (const char *var : {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
        setenv(var, scratch, 1);

    // Over TLS: a throwaway authority and the stand-in's certificate.
    const QString tlsFolder = transport == "https" ? QString::fromLocal8Bit(scratch) : QString();
    if (!tlsFolder.isEmpty() && !makeCertificates(tlsFolder)) {
        std::fprintf(stderr, "openssl could not make the certificates\n");
        return 1;
    }

    // The stand-in is forked before Qt starts any thread.
    int ports[2];
    if (pipe(ports) != 0) {
        std::perror("pipe");
        return 1;
    }
    const pid_t standIn = fork();
    if (standIn < 0) {
        std::perror("fork");
        return 1;
    }
    if (standIn == 0) {
        close(ports[0]);
        _exit(runStandIn(argc, argv, ports[1], tlsFolder));
    }
    close(ports[1]);
    char line[32] = {};
    const ssize_t got = read(ports[0], line, sizeof line - 1);
    close(ports[0]);
    const int apiPort = got > 0 ? std::atoi(line) : 0;
    const int tlsPort = got > 0 && std::strchr(line, ' ') ? std::atoi(std::strchr(line, ' ') + 1) : 0;

    int rc = 0;
    {
        QCoreApplication app(argc, argv);
        g_clock.start();
        if (!tlsFolder.isEmpty()) {
            // The client trusts the throwaway authority as the program does.
            QString error;
            if (!trustedauthorities::trustFile(tlsFolder + QStringLiteral("/ca.pem"), &error))
                std::fprintf(stderr, "%s\n", qPrintable(error));
        }
        AppServices services(platform::headlessServices());
        std::optional<QUrl> origin;
        if (apiPort <= 0 || !(origin = signIn(services, quint16(apiPort)))) {
            std::fprintf(stderr, "the stand-in did not start or the sign-in failed\n");
            rc = 1;
        } else {
            const std::vector<float> audio = synthSpeech(int(kTakeSeconds * kMicRate));
            Pipeline pipeline(services);
            settle(500); // the start-up fetches and the session's renewal
            std::printf("stand-in on port %d (pid %d), scratch folder %s\n", apiPort, int(standIn), scratch);
            if (transport != "http" && !runPhase("socket", true, takes, pipeline, *origin, audio))
                rc = 1;
            double plainMedian = 0, tlsMedian = 0;
            if (rc == 0 && transport != "socket"
                && !runPhase("http", false, takes, pipeline, *origin, audio, &plainMedian))
                rc = 1;
            if (rc == 0 && transport == "https") {
                const std::optional<QUrl> secure = tlsPort > 0 ? signIn(services, quint16(tlsPort), true)
                                                               : std::nullopt;
                if (!secure) {
                    std::fprintf(stderr, "the sign-in over TLS failed\n");
                    rc = 1;
                } else if (!runPhase("https", false, takes, pipeline, *secure, audio, &tlsMedian)) {
                    rc = 1;
                } else {
                    std::printf("release to text over TLS / in clear, medians: %.2f\n", tlsMedian / plainMedian);
                }
            }
        }
    }
    kill(standIn, SIGTERM);
    waitpid(standIn, nullptr, 0);
    QDir(QString::fromLocal8Bit(scratch)).removeRecursively();
    return rc;
}
