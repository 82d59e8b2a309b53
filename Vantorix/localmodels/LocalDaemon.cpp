#include "localmodels/LocalDaemon.h"

#include "localmodels/DaemonWaiter.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QPointer>

namespace {
// The system's own folders come first, so a daemon's tools are the system's;
// the list never ends in a colon (that would add the current folder).
const QString kDaemonPathPrefix = QStringLiteral("/usr/local/bin:/usr/bin:/bin");
} // namespace

LocalDaemon::LocalDaemon(Launch launch, Scheduler &scheduler, ProcessFactory processes, QObject *parent)
    : QObject(parent), m_launch(std::move(launch)), m_scheduler(scheduler), m_processes(std::move(processes))
{}

LocalDaemon::~LocalDaemon()
{
    if (const std::unique_ptr<DaemonProcess> process = std::move(m_process)) {
        disconnect(process.get(), nullptr, this, nullptr);
        process->end();
    }
    m_started = false;
    resolveReady(false);
    failPendingRequests();
}

QProcessEnvironment LocalDaemon::childEnvironment(const QProcessEnvironment &inherited,
                                                  const QMap<QString, QString> &set)
{
    QProcessEnvironment env = inherited;
    const QString path = inherited.value(QStringLiteral("PATH"));
    env.insert(QStringLiteral("PATH"), path.isEmpty() ? kDaemonPathPrefix : kDaemonPathPrefix + u':' + path);
    for (auto it = set.cbegin(); it != set.cend(); ++it)
        env.insert(it.key(), it.value());
    return env;
}

std::optional<qint64> LocalDaemon::processId() const
{
    const qint64 pid = m_process && m_process->isRunning() ? m_process->processId() : 0;
    return pid > 0 ? std::optional<qint64>(pid) : std::nullopt;
}

bool LocalDaemon::isReady() const
{
    return m_started && m_process && m_process->isRunning();
}

QCoro::Task<bool> LocalDaemon::start()
{
    if (isReady())
        co_return true;
    if (!m_ready) {
        const QFileInfo python(m_launch.python);
        if (!python.isFile() || !python.isExecutable())
            co_return false;
        // Whatever ran before (not ready, dead) ends here, and its lines with it.
        retireProcess();
        m_started = false;
        m_buffer.clear();
        m_process = m_processes();
        DaemonProcess *process = m_process.get();
        connect(process, &DaemonProcess::output, this, &LocalDaemon::readOutput);
        connect(process, &DaemonProcess::exited, this, &LocalDaemon::processExited);
        m_ready = std::make_shared<DaemonWaiter>();
        m_readyTimer = m_scheduler.schedule(m_launch.readyTimeoutMs, this, [this] {
            m_readyTimer = 0;
            resolveReady(false);
        });
        // In its own folder: never in the program's working directory, where
        // the interpreter would look for modules first.
        process->launch(m_launch.python, QStringList{m_launch.script} + m_launch.arguments,
                        childEnvironment(QProcessEnvironment::systemEnvironment(), m_launch.environment),
                        QFileInfo(m_launch.script).absolutePath());
    }
    // A second caller joins the handshake in progress.
    const std::shared_ptr<DaemonWaiter> ready = m_ready;
    const std::optional<QJsonObject> answer = co_await DaemonWaiter::wait(ready);
    co_return answer.has_value();
}

QCoro::Task<std::optional<QJsonObject>> LocalDaemon::request(QJsonObject fields, std::optional<qint64> timeoutMs)
{
    return send(std::move(fields), timeoutMs, {});
}

QCoro::Task<std::optional<QJsonObject>> LocalDaemon::requestStream(QJsonObject fields, InterimLine interim)
{
    return send(std::move(fields), std::nullopt, std::move(interim));
}

bool LocalDaemon::notify(const QJsonObject &fields)
{
    if (!isReady())
        return false;
    return m_process->write(QJsonDocument(fields).toJson(QJsonDocument::Compact) + '\n');
}

QCoro::Task<std::optional<QJsonObject>> LocalDaemon::send(QJsonObject fields, std::optional<qint64> timeoutMs,
                                                          InterimLine interim)
{
    if (!isReady())
        co_return std::nullopt;
    const qint64 id = ++m_requestId;
    fields.insert(QStringLiteral("id"), id);
    const QByteArray line = QJsonDocument(fields).toJson(QJsonDocument::Compact) + '\n';
    auto waiter = std::make_shared<DaemonWaiter>();
    // Registered before the write, so that the quickest reply finds it.
    m_pending[id] = Pending{waiter, 0, std::move(interim)};
    if (!m_process->write(line)) {
        resolveRequest(id, std::nullopt);
    } else if (timeoutMs) {
        m_pending[id].timer = m_scheduler.schedule(*timeoutMs, this, [this, id] {
            if (auto it = m_pending.find(id); it != m_pending.end())
                it->second.timer = 0;
            resolveRequest(id, std::nullopt);
        });
    }
    co_return co_await DaemonWaiter::wait(waiter);
}

void LocalDaemon::stop()
{
    retireProcess();
    m_started = false;
    m_buffer.clear();
    resolveReady(false);
    failPendingRequests();
}

void LocalDaemon::readOutput(const QByteArray &bytes)
{
    m_buffer.append(bytes);
    QList<QByteArray> lines;
    qsizetype end;
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        lines << m_buffer.left(end);
        m_buffer.remove(0, end + 1);
    }
    // A handler may end the process (a not-ready line): the lines after it
    // belong to no launch.
    const QPointer<DaemonProcess> from(m_process.get());
    for (const QByteArray &line : lines) {
        if (m_process.get() != from.data())
            return;
        handleLine(line);
    }
}

void LocalDaemon::handleLine(const QByteArray &line)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return;
    const QJsonObject object = doc.object();
    const QJsonValue ready = object.value(QStringLiteral("ready"));
    if (ready.isBool()) {
        if (!m_ready)
            return; // late: the handshake is over
        if (!ready.toBool())
            m_startupError = object.value(QStringLiteral("error")).toString();
        m_readyLine = object;
        resolveReady(ready.toBool());
        return;
    }
    const QJsonValue id = object.value(QStringLiteral("id"));
    if (!id.isDouble())
        return;
    const double number = id.toDouble();
    if (number != double(qint64(number)))
        return;
    if (const auto it = m_pending.find(qint64(number)); it != m_pending.end() && it->second.interim) {
        // A copy: the handler may stop the daemon, which clears the table.
        const InterimLine interim = it->second.interim;
        if (interim(object))
            return;
    }
    resolveRequest(qint64(number), object);
}

void LocalDaemon::resolveReady(bool ready)
{
    if (m_readyTimer) {
        m_scheduler.cancel(m_readyTimer);
        m_readyTimer = 0;
    }
    const std::shared_ptr<DaemonWaiter> waiter = std::move(m_ready);
    m_ready.reset();
    if (!waiter)
        return;
    m_started = ready;
    // A process that is not ready is ended now: it cannot answer a later
    // handshake, and nothing waits for it.
    if (!ready)
        retireProcess();
    else
        m_startupError.clear();
    waiter->resolve(ready ? std::optional<QJsonObject>(QJsonObject{}) : std::nullopt);
}

void LocalDaemon::resolveRequest(qint64 id, std::optional<QJsonObject> reply)
{
    const auto it = m_pending.find(id);
    if (it == m_pending.end())
        return; // timed out, failed or stopped before: dropped
    const Pending pending = it->second;
    m_pending.erase(it);
    if (pending.timer)
        m_scheduler.cancel(pending.timer);
    pending.waiter->resolve(std::move(reply));
}

void LocalDaemon::processExited()
{
    retireProcess();
    m_started = false;
    m_buffer.clear();
    resolveReady(false);
    failPendingRequests();
}

void LocalDaemon::retireProcess()
{
    if (!m_process)
        return;
    DaemonProcess *process = m_process.release();
    disconnect(process, nullptr, this, nullptr);
    process->end();
    // It may be the sender of the signal being handled.
    process->deleteLater();
}

void LocalDaemon::failPendingRequests()
{
    std::map<qint64, Pending> pending;
    pending.swap(m_pending);
    for (auto &[id, p] : pending) {
        if (p.timer)
            m_scheduler.cancel(p.timer);
        p.waiter->resolve(std::nullopt);
    }
}

#include "moc_LocalDaemon.cpp"
