#include "localmodels/LocalASRService.h"

#include "localmodels/DaemonScripts.h"
#include "localmodels/LocalModelsLogging.h"
#include "localmodels/WavConversion.h"

#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"

#include "Voxgauge/MonoResampler.h"
#include "platform/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QProcess>
#include <QtConcurrent/QtConcurrentRun>
#include <QtEndian>

#include <QCoroFuture>
#include <QCoroProcess>

#include <algorithm>
#include <cmath>

namespace {
const QString kASRScriptResource = QStringLiteral(":/vantorix/localmodels/asr_server.py");
const QString kDownloadScriptResource = QStringLiteral(":/vantorix/localmodels/llm_download.py");
constexpr double kStreamRate = 16000;

// A take's buffers as the daemon's 16 kHz mono 16-bit little-endian PCM,
// converted as the take file's writer converts them. Used on the capture
// thread only.
class StreamConverter {
public:
    QByteArray convert(const AudioBuffer &buffer)
    {
        const int frames = buffer.frameCount();
        if (frames <= 0 || buffer.format.sampleRate <= 0)
            return {};
        if (!m_resampler || m_resampler->inRate() != buffer.format.sampleRate
            || m_resampler->inChannels() != buffer.format.channelCount)
            m_resampler = std::make_unique<MonoResampler>(buffer.format.sampleRate, buffer.format.channelCount,
                                                          kStreamRate);
        m_mono.clear();
        if (!m_resampler->isValid() || !m_resampler->process(buffer.samples.data(), frames, m_mono))
            return {};
        QByteArray out(qsizetype(m_mono.size()) * 2, Qt::Uninitialized);
        auto *pcm = reinterpret_cast<uchar *>(out.data());
        for (size_t i = 0; i < m_mono.size(); ++i) {
            // Full scale is 32768, beyond it the samples clip (as libsndfile writes them).
            const float scaled = m_mono[i] * 32768.0f;
            const qint16 sample = scaled >= 32767.0f ? qint16(32767)
                : scaled <= -32768.0f                ? qint16(-32768)
                                                     : qint16(std::lrintf(scaled));
            qToLittleEndian(sample, pcm + 2 * i);
        }
        return out;
    }

private:
    std::unique_ptr<MonoResampler> m_resampler;
    std::vector<float> m_mono;
};
} // namespace

// The way from a capture thread into the service: null once the service is gone.
struct LocalASRService::StreamFeed {
    QMutex lock;
    LocalASRService *service = nullptr;
};

// One take's streamed utterance.
struct LocalASRService::TakeStream {
    QString file;
    qint64 number = 0; // the daemon's name of the stream
    ASREngine engine;
    QPointer<ASRDaemon> daemon;
    bool begun = false; // the daemon was told; audio goes to it from then on
    bool failed = false;
    QByteArray backlog; // audio that came while the daemon was starting
    qint64 bytes = 0; // audio taken, sent or waiting
};

const QString LocalASRService::kNoEnvironment = QStringLiteral(
    "its Python environment could not be made (sudo apt install python3-venv)");
const QString LocalASRService::kDownloadFailed = QStringLiteral(
    "its model could not be downloaded; choose it again to retry");

LocalASRService::LocalASRService(Sources sources, QObject *parent) : QObject(parent), m_s(std::move(sources))
{
    Q_ASSERT(m_s.scheduler && m_s.processes && m_s.selectedEngine);
}

LocalASRService::~LocalASRService()
{
    // A capture thread may still hold a hand-off: it finds no service from now on.
    for (const std::shared_ptr<StreamFeed> &feed : m_feeds) {
        QMutexLocker lock(&feed->lock);
        feed->service = nullptr;
    }
}

QString LocalASRService::pythonPath() const
{
    return QDir(m_s.supportFolder).filePath(QStringLiteral("tts/venv/bin/python3"));
}

QString LocalASRService::scriptPath() const
{
    return QDir(m_s.supportFolder).filePath(QStringLiteral("asr/asr_server.py"));
}

const ASREngine &LocalASRService::selectedEngine() const
{
    return ASREngine::named(m_s.selectedEngine());
}

bool LocalASRService::isSelectedEngineReady() const
{
    return isReady(selectedEngine());
}

bool LocalASRService::isReady(const ASREngine &engine) const
{
    if (!engine.usesDaemon() || unavailableReason(engine))
        return false;
    const QFileInfo python(pythonPath());
    if (!python.isFile() || !python.isExecutable())
        return false;
    if (engine.repository.isEmpty())
        return true;
    const QDir model(modelFolder(engine));
    return QFileInfo::exists(model.filePath(QStringLiteral("model.pt")))
        && QFileInfo::exists(model.filePath(QStringLiteral("multilingual.tiktoken")))
        && QFileInfo::exists(model.filePath(QStringLiteral(".download_complete")));
}

std::optional<QString> LocalASRService::unavailableReason(const ASREngine &engine) const
{
    if (!engine.usesDaemon())
        return engine.unavailable.isEmpty() ? std::nullopt : std::optional<QString>(engine.unavailable);
    if (!engine.unavailable.isEmpty())
        return engine.unavailable;
    if (engine.backend == QLatin1String("pocketsphinx") && !QFileInfo(m_s.pocketsphinxModel).isDir())
        return QStringLiteral("pocketsphinx is not installed (sudo apt install python3-pocketsphinx "
                              "pocketsphinx-en-us)");
    if (engine.backend == QLatin1String("whisper") && !QFileInfo(m_s.torchPackage).isDir())
        return QStringLiteral("the torch runtime is missing (sudo apt install python3-torch python3-sentencepiece)");
    return std::nullopt;
}

QString LocalASRService::notReadyReason(const ASREngine &engine) const
{
    if (const std::optional<QString> reason = unavailableReason(engine))
        return *reason;
    if (!engine.usesDaemon())
        return QStringLiteral("it does not run on this computer");
    if (const QString failure = m_preparationFailures.value(engine.rawValue); !failure.isEmpty())
        return failure;
    const QFileInfo python(pythonPath());
    if (!python.isExecutable())
        return m_preparing.contains(engine.rawValue) ? QStringLiteral("its Python environment is being made")
                                                     : QStringLiteral("its Python environment is not made yet");
    if (!isReady(engine))
        return m_preparing.contains(engine.rawValue) ? QStringLiteral("its model is still downloading")
                                                     : QStringLiteral("its model is not downloaded yet");
    return QStringLiteral("it is still starting");
}

QString LocalASRService::modelFolder(const ASREngine &engine) const
{
    return QDir(m_s.supportFolder).filePath(QStringLiteral("asr/models/") + engine.model);
}

QCoro::Task<bool> LocalASRService::prepare(ASREngine engine)
{
    if (!engine.usesDaemon() || unavailableReason(engine) || m_preparing.contains(engine.rawValue))
        co_return false;
    QPointer<LocalASRService> self(this);
    m_preparing.insert(engine.rawValue);
    m_preparationFailures.remove(engine.rawValue);
    Q_EMIT preparationChanged(engine.rawValue);
    const auto finish = [self, engine](const QString &failure) {
        if (!self)
            return;
        self->m_preparing.remove(engine.rawValue);
        if (!failure.isEmpty()) {
            self->m_preparationFailures.insert(engine.rawValue, failure);
            qCWarning(lcLocalModels).noquote() << "[LocalASRService]" << engine.rawValue << "not prepared:" << failure;
        }
        Q_EMIT self->preparationChanged(engine.rawValue);
    };

    const QFileInfo python(pythonPath());
    if (!python.isExecutable()) {
        // The environment sees Debian's packages; nothing comes from a package index.
        const QString venv = QDir(m_s.supportFolder).filePath(QStringLiteral("tts/venv"));
        verboseLog(QStringLiteral("[LocalASRService] Making the speech environment %1").arg(venv));
        const QStringList venvArguments{QStringLiteral("-m"), QStringLiteral("venv"),
                                        QStringLiteral("--system-site-packages"), QStringLiteral("--without-pip"),
                                        venv};
        QCoro::Task<bool> making = runPreparationStep(m_s.systemPython, venvArguments);
        const bool made = co_await std::move(making);
        if (!self)
            co_return false;
        if (!made || !QFileInfo(pythonPath()).isExecutable()) {
            finish(kNoEnvironment);
            co_return false;
        }
    }
    if (!engine.repository.isEmpty() && !isReady(engine)) {
        const QString script = QDir(m_s.supportFolder).filePath(QStringLiteral("asr/model_download.py"));
        daemonscripts::writeScript(kDownloadScriptResource, script);
        verboseLog(
            QStringLiteral("[LocalASRService] Downloading %1 from %2").arg(engine.repository, m_s.hub.toString()));
        const QStringList downloadArguments{script, m_s.hub.toString(QUrl::StripTrailingSlash), engine.repository,
                                            modelFolder(engine), QStringLiteral("model.pt,multilingual.tiktoken")};
        QCoro::Task<bool> downloading = runPreparationStep(pythonPath(), downloadArguments);
        const bool downloaded = co_await std::move(downloading);
        if (!self)
            co_return false;
        if (!downloaded || !isReady(engine)) {
            finish(kDownloadFailed);
            co_return false;
        }
    }
    QCoro::Task<ASRDaemon *> starting = daemon(engine);
    ASRDaemon *ready = co_await std::move(starting);
    if (!self)
        co_return false;
    const QString startFailure = QStringLiteral("its model did not start (the log has the details)");
    finish(ready ? QString() : startFailure);
    co_return ready != nullptr;
}

QCoro::Task<bool> LocalASRService::runPreparationStep(QString program, QStringList arguments)
{
    auto *process = new QProcess(this);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessEnvironment(LocalDaemon::childEnvironment(
        QProcessEnvironment::systemEnvironment(), {{QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1")}}));
    QPointer<QProcess> guard(process);
    process->start(program, arguments);
    const bool started = co_await qCoro(process).waitForStarted();
    bool ok = false;
    if (started && guard) {
        co_await qCoro(process).waitForFinished(-1);
        ok = guard && guard->exitStatus() == QProcess::NormalExit && guard->exitCode() == 0;
    }
    if (guard) {
        const QByteArray output = guard->readAll();
        if (!ok)
            qCWarning(lcLocalModels).noquote()
                << "[LocalASRService]" << QFileInfo(program).fileName() << arguments.value(0) << "failed:" << output;
        guard->deleteLater();
    }
    co_return ok;
}

void LocalASRService::prewarmSelectedEngine()
{
    const ASREngine &engine = selectedEngine();
    if (!engine.usesDaemon() || unavailableReason(engine))
        return;
    if (!isReady(engine)) {
        // A chosen engine that lacks its environment or its model gets them now.
        startDetached([](QCoro::Task<bool> task) -> QCoro::Task<> { co_await task; }(prepare(engine)),
                      QStringLiteral("[LocalASRService] prepare"));
        return;
    }
    verboseLog(QStringLiteral("[LocalASRService] Prewarming %1").arg(engine.rawValue));
    startDetached([](QCoro::Task<ASRDaemon *> task) -> QCoro::Task<> { co_await task; }(daemon(engine)),
                  QStringLiteral("[LocalASRService] prewarm"));
}

QCoro::Task<std::optional<QString>> LocalASRService::transcribe(QString file)
{
    const ASREngine engine = selectedEngine();
    const auto it = m_streams.find(file);
    if (it != m_streams.end()) {
        const std::shared_ptr<TakeStream> stream = it->second;
        m_streams.erase(it);
        QPointer<LocalASRService> self(this);
        std::optional<QString> text;
        QPointer<ASRDaemon> d = stream->daemon;
        const bool usable = !stream->failed && stream->begun && d && stream->engine.daemonKey() == engine.daemonKey();
        if (usable) {
            text = co_await d->finishStream(stream->number, kTranscriptionTimeoutMs);
        } else if (stream->begun && !stream->failed && d) {
            d->cancelStream(stream->number);
        }
        if (!self)
            co_return std::nullopt;
        // No text from the stream (an empty one included): the file has the last word.
        const bool fromStream = text && !text->trimmed().isEmpty();
        // A daemon that died during the take is not started again for it: a
        // new one would first load its model, and the service is quicker.
        if (!fromStream && stream->begun && (!d || !d->isReady())) {
            verboseLog(QStringLiteral("[LocalASRService] The daemon of %1 ended during the take; the service "
                                      "transcribes it")
                           .arg(engine.rawValue));
            Q_EMIT takeStreamFinished(file, false);
            co_return std::nullopt;
        }
        verboseLog(QStringLiteral("[LocalASRService] Stream of %1 ms: %2")
                       .arg(stream->bytes / 32)
                       .arg(fromStream ? QStringLiteral("%1 characters").arg(text->size())
                                       : QStringLiteral("no text, the file is transcribed")));
        Q_EMIT takeStreamFinished(file, fromStream);
        if (fromStream)
            co_return text;
    }
    co_return co_await transcribeFile(std::move(file), engine);
}

std::function<void(const AudioBuffer &)> LocalASRService::streamTake(const QString &file)
{
    const ASREngine &engine = selectedEngine();
    if (file.isEmpty() || !isReady(engine))
        return {};
    endStream(file);
    while (int(m_streams.size()) >= kMaxOpenStreams) {
        const auto oldest = std::min_element(m_streams.begin(), m_streams.end(), [](const auto &a, const auto &b) {
            return a.second->number < b.second->number;
        });
        endStream(oldest->first);
    }
    auto stream = std::make_shared<TakeStream>();
    stream->file = file;
    stream->number = ++m_streamNumber;
    stream->engine = engine;
    m_streams[file] = stream;
    startDetached(openStream(stream), QStringLiteral("[LocalASRService] stream"));

    // Hand-offs of takes that are over hold their feed no more.
    std::erase_if(m_feeds, [](const std::shared_ptr<StreamFeed> &f) { return f.use_count() == 1; });
    auto feed = std::make_shared<StreamFeed>();
    feed->service = this;
    m_feeds.push_back(feed);
    auto converter = std::make_shared<StreamConverter>();
    const qint64 number = stream->number;
    return [feed, converter, file, number](const AudioBuffer &buffer) {
        QByteArray pcm = converter->convert(buffer);
        if (pcm.isEmpty())
            return;
        QMutexLocker lock(&feed->lock);
        if (LocalASRService *service = feed->service)
            QMetaObject::invokeMethod(
                service,
                [service, file, number, pcm = std::move(pcm)] { service->receiveStreamAudio(file, number, pcm); },
                Qt::QueuedConnection);
    };
}

QCoro::Task<> LocalASRService::openStream(std::shared_ptr<TakeStream> stream)
{
    QPointer<LocalASRService> self(this);
    QPointer<ASRDaemon> d(co_await daemon(stream->engine));
    if (!self)
        co_return;
    const auto it = m_streams.find(stream->file);
    if (it == m_streams.end() || it->second != stream)
        co_return; // ended while the daemon started
    if (!d || !d->streams() || !d->beginStream(stream->number)) {
        failStream(*stream);
        co_return;
    }
    stream->daemon = d;
    stream->begun = true;
    const QByteArray backlog = std::exchange(stream->backlog, QByteArray());
    if (!backlog.isEmpty() && !d->sendStreamAudio(stream->number, backlog))
        failStream(*stream);
}

void LocalASRService::receiveStreamAudio(const QString &file, qint64 number, const QByteArray &pcm16)
{
    const auto it = m_streams.find(file);
    if (it == m_streams.end() || it->second->number != number)
        return; // the take's stream ended (or the file is another take's now)
    TakeStream &stream = *it->second;
    if (stream.failed)
        return;
    if (stream.bytes + pcm16.size() > kMaxStreamBytes) {
        verboseLog(QStringLiteral("[LocalASRService] The take is too long to stream; its file will be transcribed"));
        failStream(stream);
        return;
    }
    stream.bytes += pcm16.size();
    if (!stream.begun) {
        stream.backlog += pcm16;
        return;
    }
    if (!stream.daemon || !stream.daemon->sendStreamAudio(stream.number, pcm16))
        failStream(stream);
}

void LocalASRService::failStream(TakeStream &stream)
{
    if (stream.begun && stream.daemon && !stream.failed)
        stream.daemon->cancelStream(stream.number);
    stream.failed = true;
    stream.backlog = QByteArray();
}

void LocalASRService::endStream(const QString &file)
{
    const auto it = m_streams.find(file);
    if (it == m_streams.end())
        return;
    const std::shared_ptr<TakeStream> stream = it->second;
    m_streams.erase(it);
    failStream(*stream);
}

std::optional<qint64> LocalASRService::streamedMs(const QString &file) const
{
    const auto it = m_streams.find(file);
    if (it == m_streams.end())
        return std::nullopt;
    // 16 kHz 16-bit: 32 bytes a millisecond.
    return it->second->bytes / 32;
}

QCoro::Task<ASRDaemon *> LocalASRService::daemon(ASREngine engine)
{
    if (!engine.usesDaemon())
        co_return nullptr;
    daemonscripts::writeScript(kASRScriptResource, scriptPath());
    const QString key = engine.daemonKey();
    auto it = m_daemons.find(key);
    if (it == m_daemons.end())
        it = m_daemons
                 .emplace(key,
                          std::make_unique<ASRDaemon>(pythonPath(), scriptPath(), engine.backend,
                                                      engine.repository.isEmpty() ? engine.model : modelFolder(engine),
                                                      *m_s.scheduler, m_s.processes))
                 .first;
    QPointer<ASRDaemon> d(it->second.get());
    const bool ready = co_await d->start();
    co_return ready &&d ? d.data() : nullptr;
}

QCoro::Task<std::optional<QString>> LocalASRService::transcribeFile(QString file, ASREngine engine)
{
    if (!isReady(engine))
        co_return std::nullopt;
    QPointer<LocalASRService> self(this);
    QPointer<ASRDaemon> d(co_await daemon(engine));
    if (!self || !d)
        co_return std::nullopt;
    const QString folder = conversionFolder();
    if (folder.isEmpty())
        co_return std::nullopt;
    // The conversion reads and writes files: a worker thread does it.
    const std::optional<QString> wav = co_await QtConcurrent::run(wavconversion::toWav16kMono, file, folder);
    if (!self || !d || !wav) {
        if (wav)
            QFile::remove(*wav);
        co_return std::nullopt;
    }
    const std::optional<QString> text = co_await d->transcribe(*wav, kTranscriptionTimeoutMs);
    QFile::remove(*wav);
    if (self)
        verboseLog(QStringLiteral("[LocalASRService] %1: %2")
                       .arg(engine.rawValue,
                            text ? QStringLiteral("%1 characters").arg(text->size()) : QStringLiteral("no text")));
    co_return text;
}

void LocalASRService::unload(const ASREngine &engine)
{
    const auto it = m_daemons.find(engine.daemonKey());
    if (it == m_daemons.end())
        return;
    std::unique_ptr<ASRDaemon> d = std::move(it->second);
    m_daemons.erase(it);
    d->stop();
}

std::optional<qint64> LocalASRService::daemonProcessId(const ASREngine &engine) const
{
    const auto it = m_daemons.find(engine.daemonKey());
    return it == m_daemons.end() ? std::nullopt : it->second->processId();
}

bool LocalASRService::isLoaded(const ASREngine &engine) const
{
    const auto it = m_daemons.find(engine.daemonKey());
    return it != m_daemons.end() && it->second->isReady();
}

std::optional<double> LocalASRService::ramMB(const ASREngine &engine) const
{
    if (!engine.usesDaemon())
        return processRSSMB(QCoreApplication::applicationPid()).value_or(0);
    const auto it = m_daemons.find(engine.daemonKey());
    if (it == m_daemons.end())
        return std::nullopt;
    const std::optional<qint64> pid = it->second->processId();
    return pid ? processRSSMB(*pid) : std::nullopt;
}

std::optional<double> LocalASRService::processRSSMB(qint64 pid)
{
    // The kernel's own account of the process ("VmRSS:  1234 kB"), read
    // without starting a command.
    if (pid <= 0)
        return std::nullopt;
    const std::optional<QByteArray> status =
        regularfile::readHead(QStringLiteral("/proc/%1/status").arg(pid), 64 * 1024).bytes;
    if (!status)
        return std::nullopt;
    for (const QByteArray &line : status->split('\n')) {
        if (!line.startsWith("VmRSS:"))
            continue;
        const QList<QByteArray> fields = line.mid(6).simplified().split(' ');
        bool ok = false;
        const double kib = fields.value(0).toDouble(&ok);
        return ok && fields.value(1) == "kB" ? std::optional<double>(kib / 1024.0) : std::nullopt;
    }
    return std::nullopt; // a process that is gone has no resident set
}

QCoro::Task<LocalASRService::ColdWarmResult> LocalASRService::coldWarmBenchmark(QString file, ASREngine engine)
{
    ColdWarmResult result;
    result.engine = engine;
    result.forcedCold = engine.usesDaemon();
    if (result.forcedCold)
        unload(engine);
    QPointer<LocalASRService> self(this);
    QElapsedTimer timer;
    timer.start();
    const std::optional<QString> cold = co_await transcribeFile(file, engine);
    result.coldMs = double(timer.nsecsElapsed()) / 1e6;
    if (!self)
        co_return result;
    if (!cold) {
        result.ramMB = ramMB(engine);
        co_return result;
    }
    result.ok = true;
    timer.restart();
    const std::optional<QString> warm = co_await transcribeFile(file, engine);
    result.warmMs = double(timer.nsecsElapsed()) / 1e6;
    result.text = warm ? warm : cold;
    if (self)
        result.ramMB = ramMB(engine);
    co_return result;
}

QString LocalASRService::conversionFolder()
{
    // A private folder of this run's own (0700), never a guessable name in
    // the shared temporary folder.
    if (!m_conversions) {
        m_conversions = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("vantorix-asr-XXXXXX")));
        if (!m_conversions->isValid()) {
            m_conversions.reset();
            return {};
        }
    }
    return m_conversions->path();
}

#include "moc_LocalASRService.cpp"
