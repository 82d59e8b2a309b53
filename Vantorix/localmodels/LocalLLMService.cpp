#include "localmodels/LocalLLMService.h"

#include "foundation/DetachedTask.h"
#include "localmodels/DaemonScripts.h"
#include "localmodels/DaemonWaiter.h"
#include "localmodels/LocalModelsLogging.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

const QString LocalLLMService::kModelFolderName = QStringLiteral("gemma-4-e2b");
const QString LocalLLMService::kNotInstalled = QStringLiteral(
    "The on-device model isn't downloaded yet. Open Settings → On-device model to download it.");
const QString LocalLLMService::kStartupFailed = QStringLiteral(
    "Couldn't start the on-device model. Try re-downloading it in Settings.");
const QString LocalLLMService::kCancelled = QStringLiteral("Download cancelled.");
const QString LocalLLMService::kRuntimeMissing = QStringLiteral(
    "The torch runtime is missing; install it with: sudo apt install python3-torch python3-sentencepiece");

namespace {
const QString kServerResource = QStringLiteral(":/vantorix/localmodels/llm_server.py");
const QString kDownloadResource = QStringLiteral(":/vantorix/localmodels/llm_download.py");
const QString kDownloadFailed = QStringLiteral("Couldn't download the model. Check your connection and retry.");
const QString kDiskFull = QStringLiteral("Couldn't download the model: there is not enough free space on the disk.");
const QString kPythonMissing = QStringLiteral(
    "Python 3.11 was not found; install it with: sudo apt install python3.11 python3.11-venv");
const QString kVenvFailed = QStringLiteral("Couldn't create the Python environment; install the venv module with: "
                                           "sudo apt install python3.11-venv");
const QString kRuntimeBroken = QStringLiteral(
    "The torch runtime doesn't load (the log has the details); reinstall it with: "
    "sudo apt install --reinstall python3-torch python3-sentencepiece");
// How the daemon's not-ready text about a missing runtime begins.
const QString kRuntimeMissingStart = QStringLiteral("The torch runtime is missing");
const QString kModelDidNotStart = QStringLiteral(
    "The downloaded model didn't start (the log has the details); remove the model folder and download it again.");
// A step's output is kept up to this size, its end being what is shown.
constexpr qsizetype kKeptOutputBytes = 64 * 1024;

bool isExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}
} // namespace

LocalLLMService::LocalLLMService(Sources sources, QObject *parent) : QObject(parent), m_s(std::move(sources)) {}

LocalLLMService::~LocalLLMService()
{
    if (m_step) {
        m_step->disconnect();
        m_step->kill();
        m_step->waitForFinished(1000);
    }
}

QString LocalLLMService::modelFolder() const
{
    return QDir(m_s.root).filePath(kModelFolderName);
}

QString LocalLLMService::pythonPath() const
{
    return QDir(m_s.root).filePath(QStringLiteral("venv/bin/python3"));
}

bool LocalLLMService::isAvailable() const
{
    const QDir model(modelFolder());
    return isExecutableFile(pythonPath()) && QFileInfo::exists(model.filePath(QStringLiteral("config.json")))
        && QFileInfo::exists(model.filePath(QStringLiteral("tokenizer.model")))
        && QFileInfo::exists(model.filePath(QStringLiteral(".download_complete")));
}

void LocalLLMService::writeServerScript()
{
    daemonscripts::writeScript(kServerResource, QDir(m_s.root).filePath(QStringLiteral("llm_server.py")));
}

bool LocalLLMService::writeDownloadScript()
{
    return daemonscripts::writeScript(kDownloadResource, QDir(m_s.root).filePath(QStringLiteral("llm_download.py")));
}

QCoro::Task<std::optional<QString>> LocalLLMService::generate(QString prompt, QList<LLMDaemon::Turn> history,
                                                              int maxTokens, std::function<void(const QString &)> piece)
{
    if (!isAvailable())
        co_return kNotInstalled;
    writeServerScript();
    chatDaemon();
    QPointer<LocalLLMService> self(this);
    const bool started = co_await m_daemon->start();
    if (!self)
        co_return kStartupFailed;
    if (!started) {
        const QString error = m_daemon->startupError();
        co_return error.isEmpty() ? kStartupFailed : error;
    }
    QCoro::Task<std::optional<QString>> answer = m_daemon->generate(std::move(prompt), std::move(history), maxTokens,
                                                                    std::move(piece));
    const std::optional<QString> end = co_await std::move(answer);
    co_return end;
}

void LocalLLMService::setInstall(const InstallPhase &phase)
{
    if (m_install == phase)
        return;
    m_install = phase;
    Q_EMIT installChanged();
}

void LocalLLMService::startInstall()
{
    if (m_install.isRunning())
        return;
    m_cancelled = false;
    setInstall(InstallPhase::running(QStringLiteral("Starting…")));
    startDetached(runInstall(), QStringLiteral("[LocalLLMService] install"));
}

void LocalLLMService::cancelInstall()
{
    if (!m_install.isRunning())
        return;
    m_cancelled = true;
    if (m_step)
        m_step->kill();
}

QString LocalLLMService::lastLines(const QString &output)
{
    const QStringList lines = output.split(u'\n', Qt::SkipEmptyParts);
    return lines.mid(qMax<qsizetype>(0, lines.size() - 4)).join(u'\n');
}

QCoro::Task<void> LocalLLMService::runInstall()
{
    QPointer<LocalLLMService> self(this);
    // Each step returns here; a cancelled run or a gone service stops.
    auto stopped = [&self] {
        if (!self)
            return true;
        if (!self->m_cancelled)
            return false;
        self->setInstall(InstallPhase::failed(kCancelled));
        return true;
    };

    setInstall(InstallPhase::running(QStringLiteral("Checking Python 3.11")));
    const std::optional<QString> python = co_await findPython();
    if (stopped())
        co_return;
    if (!python) {
        setInstall(InstallPhase::failed(kPythonMissing));
        co_return;
    }
    Paths::makePrivateFolder(modelFolder());

    if (!isExecutableFile(pythonPath())) {
        setInstall(InstallPhase::running(QStringLiteral("Creating the Python environment")));
        // The system's packages are seen from the environment: Debian provides them.
        const QStringList venvArguments{QStringLiteral("-m"), QStringLiteral("venv"),
                                        QStringLiteral("--system-site-packages"), QStringLiteral("--without-pip"),
                                        QDir(m_s.root).filePath(QStringLiteral("venv"))};
        const StepResult venv = co_await runStep(*python, venvArguments);
        if (stopped())
            co_return;
        if (!venv.ok) {
            logStepFailure(QStringLiteral("python3.11 -m venv"), venv.output);
            setInstall(InstallPhase::failed(kVenvFailed));
            co_return;
        }
    }

    // Nothing is fetched from a package index: the environment sees Debian's
    // torch and sentencepiece, and this step checks that they load.
    setInstall(InstallPhase::running(QStringLiteral("Checking the torch runtime")));
    const QStringList runtimeCheck{QStringLiteral("-c"), QStringLiteral("import torch, sentencepiece")};
    const StepResult runtime = co_await runStep(pythonPath(), runtimeCheck);
    if (stopped())
        co_return;
    if (!runtime.ok) {
        logStepFailure(QStringLiteral("the torch runtime check"), runtime.output);
        setInstall(InstallPhase::failed(runtime.output.contains(QLatin1String("No module named")) ? kRuntimeMissing
                                                                                                  : kRuntimeBroken));
        co_return;
    }

    if (!isAvailable()) {
        writeDownloadScript();
        m_downloadFailure.clear();
        const bool downloaded = co_await runDownload();
        if (stopped())
            co_return;
        if (!downloaded) {
            setInstall(InstallPhase::failed(m_downloadFailure.isEmpty() ? kDownloadFailed : m_downloadFailure));
            co_return;
        }
    }

    // The model is loaded once by its daemon, which then stays ready for the
    // first answer.
    setInstall(InstallPhase::running(QStringLiteral("Verifying the model")));
    writeServerScript();
    LLMDaemon &daemon = chatDaemon();
    const bool started = co_await daemon.start();
    if (stopped())
        co_return;
    if (!started) {
        const QString why = daemon.startupError();
        logStepFailure(QStringLiteral("the model's first start"),
                       why.isEmpty() ? QStringLiteral("no ready line") : why);
        setInstall(InstallPhase::failed(why.startsWith(kRuntimeMissingStart) ? kRuntimeMissing : kModelDidNotStart));
        co_return;
    }
    setInstall(InstallPhase{InstallPhase::Kind::Done, QString()});
}

void LocalLLMService::logStepFailure(const QString &step, const QString &output)
{
    qCWarning(lcLocalModels).noquote() << "[LocalLLMService]" << step << "failed:" << output;
}

LLMDaemon &LocalLLMService::chatDaemon()
{
    if (!m_daemon)
        m_daemon = std::make_unique<LLMDaemon>(pythonPath(), QDir(m_s.root).filePath(QStringLiteral("llm_server.py")),
                                               modelFolder(), *m_s.scheduler, m_s.processes);
    return *m_daemon;
}

QCoro::Task<std::optional<QString>> LocalLLMService::findPython()
{
    for (const QString &candidate : m_s.pythonCandidates) {
        if (isExecutableFile(candidate))
            co_return candidate;
    }
    QPointer<LocalLLMService> self(this);
    const QStringList whichArguments{QStringLiteral("python3.11")};
    const StepResult which = co_await runStep(m_s.which, whichArguments);
    if (!self || !which.ok)
        co_return std::nullopt;
    const QString path = which.output.trimmed();
    if (path.isEmpty() || !isExecutableFile(path))
        co_return std::nullopt;
    co_return path;
}

QCoro::Task<LocalLLMService::StepResult> LocalLLMService::runStep(QString program, QStringList arguments,
                                                                  std::function<void(const QByteArray &)> line)
{
    auto *process = new QProcess(this);
    m_step = process;
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setProcessEnvironment(
        LocalDaemon::childEnvironment(QProcessEnvironment::systemEnvironment(),
                                      {{QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1")},
                                       {QStringLiteral("HF_HUB_DISABLE_TELEMETRY"), QStringLiteral("1")}}));
    process->setStandardInputFile(QProcess::nullDevice());

    auto waiter = std::make_shared<DaemonWaiter>();
    auto output = std::make_shared<QByteArray>();
    auto pendingLine = std::make_shared<QByteArray>();
    const auto drain = [process, output, pendingLine, line] {
        const QByteArray bytes = process->readAllStandardOutput();
        output->append(bytes);
        if (output->size() > kKeptOutputBytes)
            output->remove(0, output->size() - kKeptOutputBytes);
        if (!line)
            return;
        pendingLine->append(bytes);
        qsizetype end;
        while ((end = pendingLine->indexOf('\n')) >= 0) {
            const QByteArray one = pendingLine->left(end);
            pendingLine->remove(0, end + 1);
            if (!one.isEmpty())
                line(one);
        }
    };
    connect(process, &QProcess::readyReadStandardOutput, process, drain);
    connect(process, &QProcess::finished, process, [waiter](int code, QProcess::ExitStatus status) {
        waiter->resolve(QJsonObject{{QStringLiteral("ok"), status == QProcess::NormalExit && code == 0}});
    });
    connect(process, &QProcess::errorOccurred, process, [waiter, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            waiter->resolve(
                QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("launch"), process->errorString()}});
    });
    // A gone service ends its step and frees the run.
    connect(this, &QObject::destroyed, waiter.get(), [waiter] { waiter->resolve(std::nullopt); });
    Scheduler::TimerId deadline = 0;
    if (!line && m_s.scheduler)
        deadline = m_s.scheduler->schedule(m_s.stepTimeoutMs, process, [process] { process->kill(); });
    process->start(program, arguments);

    QPointer<LocalLLMService> self(this);
    const std::optional<QJsonObject> end = co_await DaemonWaiter::wait(waiter);
    StepResult result;
    if (!self || !end)
        co_return result;
    if (deadline)
        m_s.scheduler->cancel(deadline);
    drain();
    if (line && !pendingLine->isEmpty())
        line(*pendingLine);
    process->disconnect();
    result.ok = end->value(QStringLiteral("ok")).toBool();
    result.output = end->contains(QStringLiteral("launch")) ? end->value(QStringLiteral("launch")).toString()
                                                            : QString::fromUtf8(*output);
    if (m_step == process)
        m_step = nullptr;
    process->deleteLater();
    co_return result;
}

QCoro::Task<bool> LocalLLMService::runDownload()
{
    bool doneSeen = false;
    QPointer<LocalLLMService> self(this);
    const QStringList arguments{QDir(m_s.root).filePath(QStringLiteral("llm_download.py")),
                                m_s.hub.toString(QUrl::StripTrailingSlash), m_s.repository, modelFolder()};
    std::function<void(const QByteArray &)> onLine = [this, &doneSeen](const QByteArray &bytes) {
        const QJsonObject line = QJsonDocument::fromJson(bytes).object();
        if (line.value(QStringLiteral("phase")).isString())
            setInstall(InstallPhase::running(line.value(QStringLiteral("phase")).toString()));
        else if (line.value(QStringLiteral("done")) == QJsonValue(true))
            doneSeen = true;
        else if (line.value(QStringLiteral("reason")) == QLatin1String("disk_full"))
            m_downloadFailure = kDiskFull;
    };
    QCoro::Task<StepResult> step = runStep(pythonPath(), arguments, std::move(onLine));
    const StepResult download = co_await std::move(step);
    if (!self)
        co_return false;
    co_return download.ok &&doneSeen &&isAvailable();
}

#include "moc_LocalLLMService.cpp"
