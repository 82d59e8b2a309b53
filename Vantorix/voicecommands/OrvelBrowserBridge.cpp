#include "voicecommands/OrvelBrowserBridge.h"

#include "voicecommands/core/VoiceCommandsSettings.h"

#include "api/NetworkAccess.h"
#include "api/RequestDeadline.h"
#include "api/TransportError.h"
#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"

#include "platform/Clock.h"
#include "platform/LoopbackListeners.h"
#include "platform/Paths.h"
#include "platform/SchedulerSleep.h"
#include "platform/UserDefaults.h"
#include "platform/RegularFile.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QCoroSignal>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThread>
#include <QUuid>
#include <QtConcurrent>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {
constexpr qint64 kBridgeStartWaitMs = 25 * 1000;
constexpr qint64 kBridgeHealthPauseMs = 300;
constexpr qint64 kBridgeHealthTimeoutMs = 2 * 1000;
constexpr qint64 kBridgeRunTimeoutMs = 240 * 1000;
constexpr qsizetype kBridgeLogTailChars = 2000;
// An answer larger than this is cut off and counts as a transport failure.
constexpr qint64 kBridgeAnswerBytesMax = 4 * 1024 * 1024;

const QString kBridgeServerFile = QStringLiteral("orvel_ultrafast/voice_server.py");
const QStringList kBridgeRunnerArguments = {QStringLiteral("run"), QStringLiteral("--no-sync"),
                                            QStringLiteral("python"), QStringLiteral("-m"),
                                            QStringLiteral("orvel_ultrafast.voice_server")};

const QByteArray kBridgeServerModule = QByteArrayLiteral("orvel_ultrafast.voice_server");

// Ends a group a crashed run left when it still runs the server as this user,
// and waits up to 2 s for it to go. Blocking.
void endLeftoverServer(const QString &record, const LoopbackListeners &listeners)
{
    const std::optional<QByteArray> held = regularfile::readHead(record, 32).bytes;
    if (!held)
        return;
    const qint64 group = held->trimmed().toLongLong();
    QFile::remove(record);
    if (group <= 1 || !listeners.groupRuns(group, kBridgeServerModule))
        return;
    verboseLog(QStringLiteral("[OrvelBrowserBridge] ending the server left by an earlier run (group %1)").arg(group));
    ::kill(pid_t(-group), SIGTERM);
    for (int i = 0; i < 40 && ::kill(pid_t(-group), 0) == 0; ++i)
        QThread::msleep(50);
}

void writeServerRecord(const QString &record, qint64 group)
{
    if (!Paths::makePrivateFolder(QFileInfo(record).absolutePath()))
        return;
    QFile file(record);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(QByteArray::number(group) + '\n');
    }
}

// Ends the whole group the server leads (the runner and the interpreter it
// started); nothing outside it.
void terminateGroup(QProcess *process)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    const qint64 pid = process->processId();
    if (pid > 0)
        ::kill(pid_t(-pid), SIGTERM);
}
} // namespace

OrvelBrowserBridge::OrvelBrowserBridge(Services services, QObject *parent)
    : QObject(parent), m_s(std::move(services)), m_network(newNetworkAccessManager(this)),
      m_token(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
{
    // The server is on this machine: no proxy of the environment is used.
    m_network->setProxy(QNetworkProxy::NoProxy);
    m_recordPool.setMaxThreadCount(1);
}

OrvelBrowserBridge::~OrvelBrowserBridge()
{
    stop();
}

QString OrvelBrowserBridge::projectPath(const UserDefaults &defaults, const QString &home)
{
    return projectPath(settings::read(defaults, voicecommandssettings::kOrvelProjectPath), home);
}

QString OrvelBrowserBridge::projectPath(const QString &stored, const QString &home)
{
    const QString folder = stored.trimmed();
    if (folder.isEmpty())
        return home + QStringLiteral("/Projects/Orvel-BrowserUse");
    if (folder.startsWith(QLatin1Char('~')))
        return home + folder.mid(1);
    return folder;
}

QString OrvelBrowserBridge::findExecutable(const QString &name, const QString &home,
                                           const QProcessEnvironment &environment)
{
    const QStringList folders = {home + QStringLiteral("/.local/bin"), QStringLiteral("/usr/local/bin"),
                                 home + QStringLiteral("/.cargo/bin")};
    for (const QString &folder : folders) {
        const QFileInfo file(folder + QLatin1Char('/') + name);
        if (file.isFile() && file.isExecutable())
            return file.absoluteFilePath();
    }
    const QStringList path = environment.value(QStringLiteral("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (path.isEmpty())
        return {};
    return QStandardPaths::findExecutable(name, path);
}

QString OrvelBrowserBridge::serverPath(const QString &runnerFolder, const QString &inheritedPath)
{
    QStringList parts = {runnerFolder, QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/bin"),
                         QStringLiteral("/bin")};
    if (!inheritedPath.isEmpty())
        parts << inheritedPath;
    return parts.join(QLatin1Char(':'));
}

bool OrvelBrowserBridge::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

QCoro::Task<BridgeRunResult> OrvelBrowserBridge::run(QString goal, QString url)
{
    // Tasks are awaited from named locals: GCC 12 destroys the temporaries of
    // a co_await expression twice.
    auto ready = ensureRunning();
    co_await std::move(ready);
    QJsonObject body{{QStringLiteral("goal"), goal}};
    if (!url.isEmpty())
        body.insert(QStringLiteral("url"), url);
    auto send = request(QByteArrayLiteral("POST"), QStringLiteral("/run"), body, kBridgeRunTimeoutMs);
    const Answer answer = co_await std::move(send);
    if (answer.status == 200)
        co_return BridgeRunResult::fromJson(answer.json);
    if (answer.status == 409)
        throw BridgeError::busy();
    const QJsonValue error = answer.json.value(QStringLiteral("error"));
    throw BridgeError::http(answer.status, error.isString() ? error.toString() : QString());
}

QCoro::Task<VoiceActionOutcome>
OrvelBrowserBridge::runForVoice(QString goal, std::function<QCoro::Task<VoiceActionOutcome>()> notInstalled)
{
    const QString icon = QStringLiteral("globe");
    QString failure;
    bool installed = true;
    try {
        auto task = run(goal);
        const BridgeRunResult result = co_await std::move(task);
        co_return VoiceActionOutcome{
            result.status == QStringLiteral("done") && !result.error, result.summary(), icon, {}};
    } catch (const BridgeError &error) {
        failure = error.description();
        installed = error.kind() != BridgeError::Kind::projectMissing && error.kind() != BridgeError::Kind::uvMissing;
    } catch (const TransportError &error) {
        failure = error.description();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    verboseLog(QStringLiteral("[VoiceActionExecutor] browser run failed: %1").arg(failure));
    if (!installed && notInstalled) {
        auto instead = notInstalled();
        co_return co_await std::move(instead);
    }
    co_return VoiceActionOutcome{false, failure, icon, {}};
}

void OrvelBrowserBridge::prewarm()
{
    startDetached(
        [](QPointer<OrvelBrowserBridge> self) -> QCoro::Task<> {
            if (!self)
                co_return;
            try {
                auto ready = self->ensureRunning();
                co_await std::move(ready);
            } catch (const BridgeError &error) {
                verboseLog(QStringLiteral("[OrvelBrowserBridge] prewarm skipped: %1").arg(error.description()));
            } catch (const std::exception &error) {
                verboseLog(
                    QStringLiteral("[OrvelBrowserBridge] prewarm skipped: %1").arg(QString::fromUtf8(error.what())));
            }
        }(this),
        QStringLiteral("[OrvelBrowserBridge] prewarm"));
}

void OrvelBrowserBridge::stop()
{
    QProcess *process = m_process;
    m_process.clear();
    if (!process)
        return;
    if (!m_s.serverRecord.isEmpty())
        m_recordPool.start([record = m_s.serverRecord] { QFile::remove(record); });
    process->disconnect(this);
    terminateGroup(process);
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    // Forgotten now; the object goes once the runner has ended.
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
}

QCoro::Task<> OrvelBrowserBridge::ensureRunning()
{
    QPointer<OrvelBrowserBridge> self(this);
    if (m_ensuring) {
        auto settled = qCoro(this, &OrvelBrowserBridge::startSettled);
        co_await std::move(settled);
        if (self && m_settledError)
            std::rethrow_exception(m_settledError);
        co_return;
    }
    m_ensuring = true;
    m_settledError = nullptr;
    try {
        auto check = isHealthy();
        const bool healthy = co_await std::move(check);
        if (!healthy) {
            auto start = startAndWait();
            co_await std::move(start);
        }
    } catch (...) {
        if (!self)
            throw;
        m_settledError = std::current_exception();
    }
    if (!self)
        co_return;
    m_ensuring = false;
    Q_EMIT startSettled();
    if (m_settledError)
        std::rethrow_exception(m_settledError);
}

QCoro::Task<> OrvelBrowserBridge::startAndWait()
{
    QPointer<OrvelBrowserBridge> self(this);
    auto start = startProcess();
    co_await std::move(start);
    const qint64 deadline = m_s.clock.monotonicMs() + kBridgeStartWaitMs;
    while (self && m_s.clock.monotonicMs() < deadline) {
        co_await SchedulerSleep{m_s.scheduler, kBridgeHealthPauseMs, this};
        auto check = isHealthy();
        const bool healthy = co_await std::move(check);
        if (healthy)
            co_return;
        if (!self || !isRunning())
            break;
    }
    if (!self)
        throw BridgeError::startTimeout(QString());
    // What the server printed last (its reason, often) is read before its tail is.
    if (m_process)
        appendOutput(m_process->readAllStandardOutput());
    const QString tail = m_logTail;
    const qint64 group = m_process ? m_process->processId() : 0;
    LoopbackListeners *listeners = &m_s.listeners;
    const quint16 port = m_s.port;
    auto look = QtConcurrent::run([listeners, port, group] {
        return listeners->isListened(port) && (group <= 0 || !listeners->heldByProcessGroup(port, group));
    });
    const bool taken = co_await look;
    if (!self)
        throw BridgeError::startTimeout(tail);
    stop();
    if (taken)
        throw BridgeError::portTaken(port);
    throw BridgeError::startTimeout(tail);
}

QCoro::Task<bool> OrvelBrowserBridge::isHealthy()
{
    if (!isRunning())
        co_return false;
    // The token goes only to a port our own server's group holds.
    QPointer<OrvelBrowserBridge> self(this);
    LoopbackListeners *listeners = &m_s.listeners;
    const quint16 port = m_s.port;
    const qint64 group = m_process->processId();
    auto job = QtConcurrent::run([listeners, port, group] { return listeners->heldByProcessGroup(port, group); });
    const bool ours = co_await job;
    if (!self || !ours || !isRunning() || m_process->processId() != group)
        co_return false;
    try {
        auto send = request(QByteArrayLiteral("GET"), QStringLiteral("/health"), std::nullopt, kBridgeHealthTimeoutMs);
        const Answer answer = co_await std::move(send);
        const QJsonValue ok = answer.json.value(QStringLiteral("ok"));
        co_return answer.status == 200 && ok.isBool() && ok.toBool();
    } catch (const std::exception &) {
        co_return false;
    }
}

QCoro::Task<> OrvelBrowserBridge::startProcess()
{
    QPointer<OrvelBrowserBridge> self(this);
    const QString project = projectPath(m_s.defaults, m_s.home);
    const QString home = m_s.home;
    const QProcessEnvironment environment = m_s.environment;
    struct Found {
        bool server = false;
        QString runner;
    };
    const QString record = m_s.serverRecord;
    LoopbackListeners *listeners = &m_s.listeners;
    auto job = QtConcurrent::run(&m_recordPool, [project, home, environment, record, listeners] {
        Found f;
        f.server = QFileInfo(QDir(project).filePath(kBridgeServerFile)).isFile();
        if (f.server)
            f.runner = findExecutable(QStringLiteral("uv"), home, environment);
        if (f.server && !f.runner.isEmpty() && !record.isEmpty())
            endLeftoverServer(record, *listeners);
        return f;
    });
    const Found found = co_await job;
    if (!self)
        throw BridgeError::launchFailed(QStringLiteral("the program is ending"));
    if (!found.server)
        throw BridgeError::projectMissing(project);
    if (found.runner.isEmpty())
        throw BridgeError::uvMissing();

    // A server of ours that is not healthy goes first, with its whole group.
    stop();
    m_token = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    m_logTail.clear();

    auto *process = new QProcess(this);
    process->setProgram(found.runner);
    process->setArguments(kBridgeRunnerArguments);
    process->setWorkingDirectory(project);
    QProcessEnvironment env = environment;
    env.insert(QStringLiteral("ORVEL_VOICE_TOKEN"), m_token);
    env.insert(QStringLiteral("ORVEL_VOICE_PORT"), QString::number(m_s.port));
    env.insert(QStringLiteral("PATH"),
               serverPath(QFileInfo(found.runner).absolutePath(), environment.value(QStringLiteral("PATH"))));
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setChildProcessModifier([] { ::setpgid(0, 0); });
    connect(process, &QProcess::readyReadStandardOutput, this,
            [this, process] { appendOutput(process->readAllStandardOutput()); });
    connect(process, &QProcess::finished, this, [](int status) {
        verboseLog(QStringLiteral("[OrvelBrowserBridge] bridge exited with status %1").arg(status));
    });
    process->start();
    // On Unix the start is synchronous: the wait returns at once.
    if (!process->waitForStarted(2000)) {
        const QString reason = process->errorString();
        process->disconnect(this);
        process->deleteLater();
        throw BridgeError::launchFailed(reason);
    }
    m_process = process;
    if (!m_s.serverRecord.isEmpty()) {
        auto note = QtConcurrent::run(&m_recordPool, writeServerRecord, m_s.serverRecord, process->processId());
        co_await note;
        if (!self)
            throw BridgeError::launchFailed(QStringLiteral("the program is ending"));
    }
    verboseLog(
        QStringLiteral("[OrvelBrowserBridge] started bridge pid %1 in %2").arg(process->processId()).arg(project));
}

void OrvelBrowserBridge::appendOutput(const QByteArray &chunk)
{
    if (chunk.isEmpty())
        return;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(chunk);
    if (decoder.hasError())
        return;
    verboseLog(QStringLiteral("[OrvelBrowserBridge] %1").arg(text.trimmed()));
    m_logTail = (m_logTail + text).right(kBridgeLogTailChars);
}

QCoro::Task<OrvelBrowserBridge::Answer> OrvelBrowserBridge::request(QByteArray method, QString path,
                                                                    std::optional<QJsonObject> body, qint64 timeoutMs)
{
    const QString host = QStringLiteral("127.0.0.1:%1").arg(m_s.port);
    QUrl url(QStringLiteral("http://") + host + path, QUrl::StrictMode);
    QNetworkRequest request(url);
    refuseRedirects(request);
    request.setRawHeader("X-Voice-Token", m_token.toUtf8());
    request.setRawHeader("Host", host.toUtf8());
    QByteArray payload;
    if (body) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        payload = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    }
    QNetworkReply *raw = m_network->sendCustomRequest(request, method, payload);
    OwnedReply reply(raw);
    RequestDeadline::arm(raw, timeoutMs, m_s.scheduler);
    bool tooLarge = false;
    connect(raw, &QNetworkReply::downloadProgress, raw, [raw, &tooLarge](qint64 received, qint64) {
        if (received > kBridgeAnswerBytesMax) {
            tooLarge = true;
            raw->abort();
        }
    });
    co_await raw;
    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (tooLarge)
        throw TransportError(QNetworkReply::UnknownContentError, QStringLiteral("The bridge's answer is too large"));
    if (!statusAttr.isValid())
        throw TransportError(raw->error(),
                             RequestDeadline::expired(raw) ? RequestDeadline::description() : raw->errorString());
    Answer answer;
    answer.status = statusAttr.toInt();
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    if (document.isObject())
        answer.json = document.object();
    co_return answer;
}

#include "moc_OrvelBrowserBridge.cpp"
