#include "localmodels/LocalASRService.h"

#include "localmodels/DaemonScripts.h"
#include "localmodels/WavConversion.h"

#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

namespace {
const QString kASRScriptResource = QStringLiteral(":/vantorix/localmodels/asr_server.py");
}

LocalASRService::LocalASRService(Sources sources, QObject *parent) : QObject(parent), m_s(std::move(sources))
{
    Q_ASSERT(m_s.scheduler && m_s.processes && m_s.selectedEngine);
}

LocalASRService::~LocalASRService() = default;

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
    if (!engine.usesDaemon())
        return false;
    const QFileInfo python(pythonPath());
    return python.isFile() && python.isExecutable();
}

void LocalASRService::prewarmSelectedEngine()
{
    const ASREngine &engine = selectedEngine();
    if (!isReady(engine))
        return;
    verboseLog(QStringLiteral("[LocalASRService] Prewarming %1").arg(engine.rawValue));
    startDetached([](QCoro::Task<ASRDaemon *> task) -> QCoro::Task<> { co_await task; }(daemon(engine)),
                  QStringLiteral("[LocalASRService] prewarm"));
}

QCoro::Task<std::optional<QString>> LocalASRService::transcribe(QString file)
{
    return transcribeFile(std::move(file), selectedEngine());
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
                          std::make_unique<ASRDaemon>(pythonPath(), scriptPath(), engine.backend, engine.model,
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
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : status.readAll().split('\n')) {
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
