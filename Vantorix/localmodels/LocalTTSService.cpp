#include "localmodels/LocalTTSService.h"

#include "localmodels/DaemonScripts.h"

#include "localmodels/LocalDaemon.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include <QCoroProcess>

namespace {
const QString kKokoroScriptResource = QStringLiteral(":/vantorix/localmodels/kokoro_server.py");
const QString kFliteScriptResource = QStringLiteral(":/vantorix/localmodels/flite_server.py");

bool isFileAt(const QString &path)
{
    return QFileInfo(path).isFile();
}
} // namespace

LocalTTSService::LocalTTSService(Sources sources, QObject *parent) : QObject(parent), m_s(std::move(sources))
{
    Q_ASSERT(m_s.scheduler && m_s.processes);
}

LocalTTSService::~LocalTTSService()
{
    // A Piper process still at work goes with the service; its waiting
    // synthesis is never resumed into an object that is gone.
    for (QProcess *piper : findChildren<QProcess *>(Qt::FindDirectChildrenOnly)) {
        piper->disconnect();
        piper->kill();
        piper->waitForFinished(1000);
    }
}

std::optional<LocalTTSService::Engine> LocalTTSService::engineNamed(const QString &rawValue)
{
    if (rawValue == QLatin1String("native"))
        return Engine::native;
    if (rawValue == QLatin1String("piper"))
        return Engine::piper;
    if (rawValue == QLatin1String("kokoro"))
        return Engine::kokoro;
    if (rawValue == QLatin1String("flite"))
        return Engine::flite;
    return std::nullopt;
}

QString LocalTTSService::rawValue(Engine engine)
{
    switch (engine) {
    case Engine::native:
        return QStringLiteral("native");
    case Engine::piper:
        return QStringLiteral("piper");
    case Engine::kokoro:
        return QStringLiteral("kokoro");
    case Engine::flite:
        return QStringLiteral("flite");
    }
    return {};
}

QList<LocalTTSService::Engine> LocalTTSService::all()
{
    return {Engine::native, Engine::flite, Engine::kokoro, Engine::piper};
}

QString LocalTTSService::displayName(Engine engine)
{
    switch (engine) {
    case Engine::native:
        return QStringLiteral("System voice (speech-dispatcher)");
    case Engine::flite:
        return QStringLiteral("Flite kal16 (on this computer)");
    case Engine::kokoro:
        return QStringLiteral("Kokoro (local)");
    case Engine::piper:
        return QStringLiteral("Piper (local)");
    }
    return {};
}

std::optional<QString> LocalTTSService::unavailableReason(Engine engine) const
{
    switch (engine) {
    case Engine::native:
        return std::nullopt;
    case Engine::kokoro:
        return QStringLiteral("Kokoro's model needs the ONNX runtime, which Debian does not have");
    case Engine::piper:
        return QStringLiteral("Piper and its voices need the ONNX runtime, which Debian does not have");
    case Engine::flite:
        if (flitePath().isEmpty())
            return QStringLiteral("flite is not installed (sudo apt install flite)");
        if (!QFileInfo(m_s.systemPython).isExecutable())
            return QStringLiteral("Python 3 is not installed (sudo apt install python3)");
        return std::nullopt;
    }
    return std::nullopt;
}

LocalTTSService::Engine LocalTTSService::firstEngineThatRuns() const
{
    // The desktop's own voice (speech-dispatcher) always runs.
    return unavailableReason(Engine::kokoro) ? Engine::native : Engine::kokoro;
}

QString LocalTTSService::ttsRoot() const
{
    return QDir(m_s.supportFolder).filePath(QStringLiteral("tts"));
}

QString LocalTTSService::pythonPath() const
{
    return QDir(ttsRoot()).filePath(QStringLiteral("venv/bin/python3"));
}

QString LocalTTSService::kokoroScriptPath() const
{
    return QDir(ttsRoot()).filePath(QStringLiteral("kokoro/kokoro_server.py"));
}

QString LocalTTSService::fliteScriptPath() const
{
    return QDir(ttsRoot()).filePath(QStringLiteral("flite/flite_server.py"));
}

QString LocalTTSService::flitePath() const
{
    if (!m_s.flite.isEmpty())
        return QFileInfo(m_s.flite).isExecutable() ? m_s.flite : QString();
    return QStandardPaths::findExecutable(QStringLiteral("flite"));
}

QString LocalTTSService::kokoroModelPath() const
{
    const QString half = QDir(ttsRoot()).filePath(QStringLiteral("kokoro/kokoro-v1.0.fp16.onnx"));
    return isFileAt(half) ? half : QDir(ttsRoot()).filePath(QStringLiteral("kokoro/kokoro-v1.0.onnx"));
}

QString LocalTTSService::kokoroVoicesPath() const
{
    return QDir(ttsRoot()).filePath(QStringLiteral("kokoro/voices-v1.0.bin"));
}

QString LocalTTSService::piperModelPath() const
{
    return QDir(ttsRoot()).filePath(QStringLiteral("piper/en_US-lessac-medium.onnx"));
}

bool LocalTTSService::isInstalled(Engine engine) const
{
    switch (engine) {
    case Engine::native:
        return true;
    case Engine::piper:
        return isFileAt(pythonPath()) && isFileAt(piperModelPath());
    case Engine::kokoro:
        return isFileAt(pythonPath()) && isFileAt(kokoroModelPath()) && isFileAt(kokoroVoicesPath());
    case Engine::flite:
        return !unavailableReason(Engine::flite);
    }
    return false;
}

KokoroDaemon &LocalTTSService::kokoroDaemon()
{
    if (!m_kokoro)
        m_kokoro = std::make_unique<KokoroDaemon>(pythonPath(), kokoroScriptPath(), kokoroModelPath(),
                                                  kokoroVoicesPath(), *m_s.scheduler, m_s.processes);
    return *m_kokoro;
}

KokoroDaemon &LocalTTSService::fliteDaemon()
{
    if (!m_flite)
        m_flite = std::make_unique<KokoroDaemon>(m_s.systemPython, fliteScriptPath(), flitePath(),
                                                 QLatin1String(kFliteVoice), *m_s.scheduler, m_s.processes);
    return *m_flite;
}

QCoro::Task<bool> LocalTTSService::warmUpFlite()
{
    if (!isInstalled(Engine::flite))
        co_return false;
    daemonscripts::writeScript(kFliteScriptResource, fliteScriptPath());
    co_return co_await fliteDaemon().start();
}

QCoro::Task<QString> LocalTTSService::fliteOutputFor(QString text)
{
    if (text.trimmed().isEmpty() || !isInstalled(Engine::flite))
        co_return QString();
    QPointer<LocalTTSService> self(this);
    if (!co_await warmUpFlite() || !self)
        co_return QString();
    co_return nextOutputFile(QStringLiteral("vx_flite_"));
}

QCoro::Task<std::optional<QString>> LocalTTSService::synthesizeFlite(QString text)
{
    QPointer<LocalTTSService> self(this);
    const QString out = co_await fliteOutputFor(text);
    if (out.isEmpty() || !self)
        co_return std::nullopt;
    co_return co_await fliteDaemon().synth(text, QLatin1String(kFliteVoice), out);
}

QCoro::Task<std::optional<TimedSpeech>> LocalTTSService::synthesizeFliteTimed(QString text)
{
    QPointer<LocalTTSService> self(this);
    const QString out = co_await fliteOutputFor(text);
    if (out.isEmpty() || !self)
        co_return std::nullopt;
    co_return co_await fliteDaemon().synthTimed(text, QLatin1String(kFliteVoice), out);
}

QCoro::Task<bool> LocalTTSService::warmUpKokoro()
{
    daemonscripts::writeScript(kKokoroScriptResource, kokoroScriptPath());
    co_return co_await kokoroDaemon().start();
}

QCoro::Task<std::optional<QString>> LocalTTSService::synthesizeKokoro(QString text, QString voice)
{
    if (text.trimmed().isEmpty() || !isInstalled(Engine::kokoro))
        co_return std::nullopt;
    QPointer<LocalTTSService> self(this);
    if (!co_await warmUpKokoro() || !self)
        co_return std::nullopt;
    const QString out = nextOutputFile(QStringLiteral("vx_kok_"));
    if (out.isEmpty())
        co_return std::nullopt;
    co_return co_await kokoroDaemon().synth(text, voice, out);
}

QCoro::Task<std::optional<QString>> LocalTTSService::synthesizePiper(QString text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !isInstalled(Engine::piper))
        co_return std::nullopt;
    const QString out = nextOutputFile(QStringLiteral("vx_piper_"));
    if (out.isEmpty())
        co_return std::nullopt;
    // The process is this object's child, so it goes with the service; each
    // new one replaces the latest that failPending() ends.
    auto *process = new QProcess(this);
    const QPointer<QProcess> guard(process);
    m_piper = process;
    process->setProgram(pythonPath());
    process->setArguments({QStringLiteral("-m"), QStringLiteral("piper"), QStringLiteral("-m"), piperModelPath(),
                           QStringLiteral("-f"), out});
    process->setProcessEnvironment(LocalDaemon::childEnvironment(QProcessEnvironment::systemEnvironment(), {}));
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    const bool started = co_await qCoro(*process).start(QIODevice::WriteOnly);
    if (!guard)
        co_return std::nullopt;
    bool spoken = false;
    if (started) {
        process->write(trimmed.toUtf8());
        process->closeWriteChannel();
        const bool finished = co_await qCoro(*process).waitForFinished(kPiperDeadlineMs);
        if (!guard)
            co_return std::nullopt;
        if (!finished)
            process->kill();
        spoken = finished && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    }
    process->deleteLater();
    if (!spoken || !isFileAt(out))
        co_return std::nullopt;
    co_return out;
}

void LocalTTSService::failPending()
{
    if (m_kokoro)
        m_kokoro->failPendingRequests();
    if (m_flite)
        m_flite->failPendingRequests();
    if (QProcess *piper = m_piper.data()) {
        m_piper.clear();
        piper->terminate();
    }
}

QString LocalTTSService::nextOutputFile(const QString &prefix)
{
    const QString folder = outputFolder();
    if (folder.isEmpty())
        return {};
    // Named by its place in the run: two equal texts never share a file.
    return QDir(folder).filePath(QStringLiteral("%1%2.wav").arg(prefix).arg(++m_outputCount));
}

QString LocalTTSService::outputFolder()
{
    // A private folder of this run's own (0700), never a guessable name in
    // the shared temporary folder.
    if (!m_outputs) {
        m_outputs = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("vantorix-tts-XXXXXX")));
        if (!m_outputs->isValid()) {
            m_outputs.reset();
            return {};
        }
    }
    return m_outputs->path();
}

#include "moc_LocalTTSService.cpp"
