#include "pages/WorkflowBrowserStore.h"

#include "foundation/FileLog.h"
#include "pages/PagesSettings.h"
#include "pages/WorkflowBrowserPolicy.h"
#include "platform/Paths.h"

#include <QCoroFuture>
#include <QCoroProcess>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointF>
#include <QTimer>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <unistd.h>

namespace {

const QString kEditorStopped = QStringLiteral("The workflow editor stopped responding. Reload to continue.");
// How long an editor told to end may take to write its web store out (its
// cookies among it) before it is killed; on a busy machine that takes seconds.
constexpr int kEndBoundMs = 10000;

// Chromium refuses to run as root with its sandbox on; as root the editor
// runs only when the sandbox was switched off on purpose.
bool editorMayRunHere(const QStringList &environment)
{
    if (::geteuid() != 0)
        return true;
    return qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")
        || environment.contains(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX=1"));
}

// Waits at most `bound` for an editor whose input has closed to end, kills
// it when it has not, and has it deleted once it has gone. The wait must not
// race a deletion queued by the process's own end: an awaited object that is
// deleted first never hands the wait back.
QCoro::Task<void> endWithin(QPointer<QProcess> process, std::chrono::milliseconds bound)
{
    if (!process)
        co_return;
    QObject::disconnect(process, &QProcess::finished, process, &QObject::deleteLater);
    if (process->state() != QProcess::NotRunning) {
        auto awaited = qCoro(process.data());
        co_await awaited.waitForFinished(std::max(bound, std::chrono::milliseconds(1)));
    }
    if (!process)
        co_return;
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        co_return;
    }
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->kill();
}

} // namespace

WorkflowBrowserStore::WorkflowBrowserStore(UserDefaults &defaults, Sources sources, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_sources(std::move(sources))
{}

WorkflowBrowserStore::~WorkflowBrowserStore()
{
    stopEditor();
}

QUrl WorkflowBrowserStore::workflowsUrl() const
{
    return workflowpolicy::workflowsUrl(m_origin ? *m_origin : m_sources.origin());
}

QStringList WorkflowBrowserStore::storeFolders(const QUrl &origin, const QString &account) const
{
    const QString key = pagessettings::workflowBrowserKey(workflowpolicy::originText(origin), account);
    const QString stored = m_defaults.string(key).value_or(QString());
    const QUuid id = QUuid::fromString(stored);
    if (id.isNull() || stored.size() != 36)
        return {};
    const QString name = id.toString(QUuid::WithoutBraces);
    return {QDir(m_sources.dataRoot).filePath(name), QDir(m_sources.cacheRoot).filePath(name)};
}

void WorkflowBrowserStore::configure(const std::optional<QString> &email)
{
    const QString account = workflowpolicy::accountPart(email);
    const QUrl origin = m_sources.origin();
    if (m_account == account && m_origin && workflowpolicy::sameOrigin(*m_origin, origin) && m_process)
        return;
    stopEditor();
    m_account = account;
    m_origin = origin;
    m_error.reset();
    const QString key = pagessettings::workflowBrowserKey(workflowpolicy::originText(origin), account);
    m_storage =
        workflowpolicy::storeIdentifier(m_defaults.string(key).value_or(QString())).toString(QUuid::WithoutBraces);
    m_defaults.setString(key, m_storage);
    startEditor();
}

void WorkflowBrowserStore::startEditor()
{
    m_windowId = 0;
    m_loading = false;
    m_canGoBack = m_canGoForward = false;
    m_url = QUrl();
    if (!editorMayRunHere(m_sources.environment)) {
        m_error = QStringLiteral("The workflow editor can’t run as the root user. Open the workflows in your browser "
                                 "instead.");
        Q_EMIT windowChanged(0);
        Q_EMIT changed();
        return;
    }
    if (!QFileInfo(m_sources.editorPath).isExecutable()) {
        m_error = QStringLiteral("The workflow editor is not installed on this computer. Open the workflows in your "
                                 "browser instead.");
        Q_EMIT windowChanged(0);
        Q_EMIT changed();
        return;
    }
    // The same store's last editor still writes it out: this one starts when
    // it has gone, so it reads what that one kept (within the kill's bound).
    if (const QPointer<QProcess> ending = m_ending.value(m_storage);
        ending && ending->state() != QProcess::NotRunning) {
        connect(
            ending, &QProcess::finished, this,
            [this, storage = m_storage] {
                if (!m_process && m_account && m_storage == storage)
                    startEditor();
            },
            Qt::SingleShotConnection);
        Q_EMIT changed();
        return;
    }
    Paths::makePrivateFolder(m_sources.dataRoot);
    Paths::makePrivateFolder(m_sources.cacheRoot);
    auto *process = new QProcess(this);
    if (!m_sources.environment.isEmpty()) {
        QStringList environment = QProcess::systemEnvironment();
        environment << m_sources.environment;
        process->setEnvironment(environment);
    }
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(process, &QProcess::readyReadStandardOutput, this, &WorkflowBrowserStore::readLines);
    connect(process, &QProcess::finished, this, [this, process] {
        if (process == m_process)
            editorEnded();
        process->deleteLater();
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && process == m_process) {
            editorEnded();
            process->deleteLater();
        }
    });
    process->setProperty("storage", m_storage);
    m_process = process;
    m_pending.clear();
    verboseLog(
        QStringLiteral("[WorkflowBrowserStore] starting the editor for %1").arg(workflowpolicy::originText(*m_origin)));
    process->start(m_sources.editorPath,
                   {QStringLiteral("--origin"), workflowpolicy::originText(*m_origin), QStringLiteral("--storage"),
                    m_storage, QStringLiteral("--data-root"), m_sources.dataRoot, QStringLiteral("--cache-root"),
                    m_sources.cacheRoot});
    Q_EMIT changed();
}

void WorkflowBrowserStore::editorEnded()
{
    m_process = nullptr;
    m_windowId = 0;
    m_loading = false;
    m_error = kEditorStopped;
    Q_EMIT windowChanged(0);
    Q_EMIT changed();
}

void WorkflowBrowserStore::stopEditor()
{
    QProcess *process = std::exchange(m_process, nullptr);
    m_windowId = 0;
    if (!process)
        return;
    process->disconnect(this);
    // Its input closing ends it, writing its web store out as it goes; a
    // kill follows one that does not go.
    process->closeWriteChannel();
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    const QString storage = process->property("storage").toString();
    m_ending.insert(storage, process);
    connect(process, &QProcess::finished, this, [this, storage, process] {
        if (m_ending.value(storage) == process)
            m_ending.remove(storage);
    });
    QPointer<QProcess> p(process);
    QTimer::singleShot(kEndBoundMs, process, [p] {
        if (p && p->state() != QProcess::NotRunning)
            p->kill();
    });
    process->setParent(nullptr);
    Q_EMIT windowChanged(0);
}

void WorkflowBrowserStore::send(const QJsonObject &command)
{
    if (m_process && m_process->state() == QProcess::Running)
        m_process->write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
}

void WorkflowBrowserStore::readLines()
{
    if (!m_process)
        return;
    m_pending += m_process->readAllStandardOutput();
    qsizetype end;
    bool changedState = false;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QJsonObject line = QJsonDocument::fromJson(m_pending.left(end)).object();
        m_pending.remove(0, end + 1);
        if (line.contains(QStringLiteral("window"))) {
            m_windowId = line.value(QStringLiteral("window")).toString().toULongLong();
            Q_EMIT windowChanged(m_windowId);
        } else if (line.contains(QStringLiteral("open"))) {
            const QUrl url(line.value(QStringLiteral("open")).toString(), QUrl::StrictMode);
            // The editor decided already; this side checks again before anything opens.
            if (m_sources.openOutside && workflowpolicy::mayHandOutside(url))
                m_sources.openOutside(url);
        } else if (line.contains(QStringLiteral("error"))) {
            const QJsonValue error = line.value(QStringLiteral("error"));
            m_error = error.isString() ? std::optional(error.toString()) : std::nullopt;
            changedState = true;
        } else if (line.contains(QStringLiteral("result"))) {
            Q_EMIT scriptResult(line.value(QStringLiteral("result")).toString(),
                                line.value(QStringLiteral("value")).toVariant());
        } else if (line.contains(QStringLiteral("loading"))) {
            m_loading = line.value(QStringLiteral("loading")).toBool();
            m_canGoBack = line.value(QStringLiteral("back")).toBool();
            m_canGoForward = line.value(QStringLiteral("forward")).toBool();
            m_url = QUrl(line.value(QStringLiteral("url")).toString());
            changedState = true;
        }
    }
    if (changedState)
        Q_EMIT changed();
}

void WorkflowBrowserStore::embedInto(quint64 hostWindow, const QSize &size)
{
    send({{QStringLiteral("do"), QStringLiteral("embed")},
          {QStringLiteral("parent"), QString::number(hostWindow)},
          {QStringLiteral("width"), size.width()},
          {QStringLiteral("height"), size.height()}});
}

void WorkflowBrowserStore::resizeEditor(const QSize &size)
{
    send({{QStringLiteral("do"), QStringLiteral("resize")},
          {QStringLiteral("width"), size.width()},
          {QStringLiteral("height"), size.height()}});
}

void WorkflowBrowserStore::loadWorkflows()
{
    m_error.reset();
    if (!m_process && m_account) {
        startEditor(); // loads the workflows as it starts
        return;
    }
    send({{QStringLiteral("do"), QStringLiteral("workflows")}});
    Q_EMIT changed();
}

void WorkflowBrowserStore::reloadEditor()
{
    m_error.reset();
    if (!m_process && m_account) {
        startEditor();
        return;
    }
    send({{QStringLiteral("do"), QStringLiteral("reload")}});
    Q_EMIT changed();
}

void WorkflowBrowserStore::goBack()
{
    send({{QStringLiteral("do"), QStringLiteral("back")}});
}

void WorkflowBrowserStore::goForward()
{
    send({{QStringLiteral("do"), QStringLiteral("forward")}});
}

void WorkflowBrowserStore::openInBrowser()
{
    const QUrl url = m_url.isValid() && !m_url.isEmpty() ? m_url : workflowsUrl();
    if (m_sources.openOutside)
        m_sources.openOutside(url);
}

void WorkflowBrowserStore::runScript(const QString &id, const QString &script)
{
    send({{QStringLiteral("do"), QStringLiteral("run")},
          {QStringLiteral("id"), id},
          {QStringLiteral("script"), script}});
}

void WorkflowBrowserStore::clickAt(const QPointF &point)
{
    send({{QStringLiteral("do"), QStringLiteral("click")},
          {QStringLiteral("x"), point.x()},
          {QStringLiteral("y"), point.y()}});
}

QCoro::Task<void> WorkflowBrowserStore::clearWebsiteData(std::optional<QString> email)
{
    QPointer<WorkflowBrowserStore> self(this);
    QElapsedTimer clearing;
    clearing.start();
    const QString account = workflowpolicy::accountPart(email);
    QStringList folders;
    for (const QUrl &origin : m_sources.origins())
        folders << storeFolders(origin, account);
    // An editor of these stores told to end before still writes them out.
    QList<QPointer<QProcess>> ending;
    for (auto it = m_ending.cbegin(); it != m_ending.cend(); ++it)
        if (it.value() && std::any_of(folders.cbegin(), folders.cend(), [&](const QString &folder) {
                return QFileInfo(folder).fileName() == it.key();
            }))
            ending << it.value();
    // The editor holds its store's files open: it ends first, within the bound.
    QPointer<QProcess> process = m_process.data();
    m_process = nullptr;
    m_windowId = 0;
    m_account.reset();
    m_origin.reset();
    m_error.reset();
    m_loading = m_canGoBack = m_canGoForward = false;
    m_url = QUrl();
    Q_EMIT windowChanged(0);
    Q_EMIT changed();
    if (process) {
        process->disconnect(this);
        process->closeWriteChannel();
        co_await endWithin(process, std::chrono::milliseconds(kClearBoundMs - 1000));
    }
    // Within the same bound: what has not gone by then is killed, its store
    // is emptied anyway.
    for (const QPointer<QProcess> &other : ending) {
        if (!other || other->state() == QProcess::NotRunning)
            continue;
        const qint64 left = std::max<qint64>(0, kClearBoundMs - 1000 - clearing.elapsed());
        co_await endWithin(other, std::chrono::milliseconds(left));
    }
    if (folders.isEmpty())
        co_return;
    QFuture<void> removing = QtConcurrent::run([folders] {
        for (const QString &folder : folders)
            QDir(folder).removeRecursively();
    });
    co_await removing;
    if (self)
        verboseLog(QStringLiteral("[WorkflowBrowserStore] emptied %1 web store folders").arg(folders.size()));
}

#include "moc_WorkflowBrowserStore.cpp"
