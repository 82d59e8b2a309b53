#include "Lectorine/engine/EdgeBrowser.h"

#include "foundation/FileLog.h"
#include "platform/Paths.h"
#include "platform/SchedulerSleep.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <coroutine>
#include <csignal>
#include <thread>
#include <type_traits>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

struct EdgeBrowser::Reply {
    QJsonObject value;
    bool has = false;
    bool done = false;
    std::coroutine_handle<> waiter;

    void resolve(std::optional<QJsonObject> answer)
    {
        if (done)
            return;
        done = true;
        has = answer.has_value();
        if (answer)
            value = std::move(*answer);
        if (std::coroutine_handle<> h = std::exchange(waiter, {}))
            h.resume();
    }
};

// Holds the reply by a plain pointer: the awaiting coroutine keeps its own
// shared_ptr. GCC 12 destroys a temporary awaiter of a co_await expression
// twice; one that owned a share of the reply released it twice, freed the
// reply under its waiter, and a later release wrote into whatever had taken
// its memory (a timer's connection list, which then crashed the program when
// the timer was deleted). The awaiter must stay trivially destructible.
struct EdgeBrowser::ReplyAwaiter {
    Reply *reply;
    bool await_ready() const noexcept { return reply->done; }
    void await_suspend(std::coroutine_handle<> h) const noexcept { reply->waiter = h; }
    void await_resume() const noexcept {}
};

namespace {

int pidfdOpen(pid_t pid)
{
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

bool pidfdSignal(int pidfd, int signal)
{
    return pidfd >= 0 && ::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) == 0;
}

void closeDescriptor(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// A pipe end moved above the descriptors the child gets (0–4), so that the
// child's dup2 never lands on itself and keeps the close-on-exec flag.
int liftedAboveChildDescriptors(int fd)
{
    if (fd > 4)
        return fd;
    const int lifted = ::fcntl(fd, F_DUPFD_CLOEXEC, 5);
    ::close(fd);
    return lifted;
}

// Writing to a browser that has gone must not end the program.
void ignoreBrokenPipes()
{
    struct sigaction current {};
    if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGPIPE, &ignore, nullptr);
    }
}

// A write to a browser that has gone raises SIGPIPE on this thread, whatever
// handler the process has (a test runner installs its own): the signal is
// held back around the write and a SIGPIPE it raised taken back, so a write
// to a dead pipe is only a failed write.
bool writeAll(int fd, const QByteArray &bytes)
{
    sigset_t brokenPipe;
    ::sigemptyset(&brokenPipe);
    ::sigaddset(&brokenPipe, SIGPIPE);
    sigset_t pendingBefore;
    ::sigpending(&pendingBefore);
    const bool alreadyPending = ::sigismember(&pendingBefore, SIGPIPE) == 1;
    sigset_t previousMask;
    ::pthread_sigmask(SIG_BLOCK, &brokenPipe, &previousMask);

    bool ok = true;
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n < 0 && errno == EPIPE && !alreadyPending) {
                const timespec noWait{};
                while (::sigtimedwait(&brokenPipe, nullptr, &noWait) < 0 && errno == EINTR) {}
            }
            ok = false;
            break;
        }
        written += n;
    }
    ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    return ok;
}

} // namespace

struct EdgeBrowser::Child {
    qint64 pid = 0;
    int pidfd = -1;
    int fromEdge = -1;
    QByteArray pending;
    QSocketNotifier *reading = nullptr;
    QSocketNotifier *exiting = nullptr;
    bool reaped = false;

    ~Child()
    {
        closeDescriptor(fromEdge);
        closeDescriptor(pidfd);
    }
    static void retire(QSocketNotifier *&notifier)
    {
        if (!notifier)
            return;
        notifier->setEnabled(false);
        notifier->deleteLater();
        notifier = nullptr;
    }
};

EdgeBrowser::EdgeBrowser(Locator locate, Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_locate(std::move(locate)), m_scheduler(scheduler)
{
    ignoreBrokenPipes();
}

EdgeBrowser::~EdgeBrowser()
{
    m_scheduler.cancel(m_idle);
    m_scheduler.cancel(m_launchBound);
    std::shared_ptr<Child> child = std::move(m_child);
    if (child) {
        Child::retire(child->reading);
        Child::retire(child->exiting);
    }
    if (child && !child->reaped) {
        post(QStringLiteral("Browser.close"), {}, {});
        closeDescriptor(m_toEdge);
        // The browser closes on its own; a worker reaps it and sends SIGTERM
        // (then SIGKILL) when it does not, so no child outlives the program
        // as a zombie of ours.
        const int pidfd = std::exchange(child->pidfd, -1);
        const pid_t pid = pid_t(child->pid);
        std::thread([pidfd, pid] {
            pollfd p{pidfd, POLLIN, 0};
            if (::poll(&p, 1, int(kTerminateAfterMs)) == 0) {
                pidfdSignal(pidfd, SIGTERM);
                if (::poll(&p, 1, int(kTerminateAfterMs)) == 0)
                    pidfdSignal(pidfd, SIGKILL);
            }
            ::waitpid(pid, nullptr, 0);
            ::close(pidfd);
        }).detach();
    }
    closeDescriptor(m_toEdge);
    m_ready = false;
    // Waiting calls and starts end with nothing; they find the browser gone.
    m_process = 0;
    answerAll();
    auto waiters = std::move(m_launchWaiters);
    for (const std::shared_ptr<Reply> &w : waiters)
        w->resolve(std::nullopt);
}

bool EdgeBrowser::isInstalled() const
{
    return m_locate && m_locate().has_value();
}

QStringList EdgeBrowser::arguments(const Launch &launch)
{
    QStringList args{QStringLiteral("--headless=new"), QStringLiteral("--remote-debugging-pipe"),
                     QStringLiteral("--user-data-dir=") + launch.profileFolder, QStringLiteral("--no-first-run"),
                     QStringLiteral("--no-default-browser-check")};
    args += launch.extraArguments;
    args << QStringLiteral("about:blank");
    return args;
}

QCoro::Task<bool> EdgeBrowser::start()
{
    if (m_ready)
        co_return true;
    QPointer<EdgeBrowser> self(this);
    if (m_launching) {
        auto waiter = std::make_shared<Reply>();
        m_launchWaiters.push_back(waiter);
        co_await ReplyAwaiter{waiter.get()};
        co_return waiter->has && waiter->value.value(QStringLiteral("ready")).toBool();
    }
    m_launching = true;
    QCoro::Task<bool> launching = launch();
    const bool ok = co_await launching;
    if (!self)
        co_return false;
    m_launching = false;
    auto waiters = std::move(m_launchWaiters);
    for (const std::shared_ptr<Reply> &w : waiters)
        w->resolve(QJsonObject{{QStringLiteral("ready"), ok}});
    co_return ok;
}

QCoro::Task<bool> EdgeBrowser::launch()
{
    QPointer<EdgeBrowser> self(this);
    const std::optional<Launch> found = m_locate ? m_locate() : std::nullopt;
    if (!found)
        co_return false;
    const QFileInfo executable(found->executable);
    if (!executable.isFile() || !executable.isExecutable())
        co_return false;
    Paths::makePrivateFolder(found->profileFolder); // a failure shows as the browser's own

    int toChild[2] = {-1, -1};
    int fromChild[2] = {-1, -1};
    if (::pipe2(toChild, O_CLOEXEC) != 0)
        co_return false;
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        closeDescriptor(toChild[0]);
        closeDescriptor(toChild[1]);
        co_return false;
    }
    for (int *fd : {&toChild[0], &toChild[1], &fromChild[0], &fromChild[1]})
        *fd = liftedAboveChildDescriptors(*fd);

    const QByteArray path = QFile::encodeName(executable.absoluteFilePath());
    QList<QByteArray> argBytes{path};
    for (const QString &a : arguments(*found))
        argBytes << a.toUtf8();
    std::vector<char *> argv;
    for (QByteArray &a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, toChild[0], 3);
    ::posix_spawn_file_actions_adddup2(&actions, fromChild[1], 4);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, 5);
    // This program ignores SIGPIPE; the browser starts with its default.
    sigset_t defaults;
    ::sigemptyset(&defaults);
    ::sigaddset(&defaults, SIGPIPE);
    sigset_t none;
    ::sigemptyset(&none);
    ::posix_spawnattr_setsigdefault(&attributes, &defaults);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    closeDescriptor(toChild[0]);
    closeDescriptor(fromChild[1]);
    if (spawned != 0) {
        closeDescriptor(toChild[1]);
        closeDescriptor(fromChild[0]);
        verboseLog(QStringLiteral("[EdgeBrowser] the speech browser could not be started (%1)").arg(spawned));
        co_return false;
    }

    auto child = std::make_shared<Child>();
    child->pid = pid;
    child->pidfd = pidfdOpen(pid);
    child->fromEdge = fromChild[0];
    ::fcntl(child->fromEdge, F_SETFL, ::fcntl(child->fromEdge, F_GETFL) | O_NONBLOCK);
    m_child = child;
    m_process = pid;
    m_toEdge = toChild[1];
    m_session.clear();
    child->reading = new QSocketNotifier(child->fromEdge, QSocketNotifier::Read, this);
    std::weak_ptr<Child> weak(child);
    connect(child->reading, &QSocketNotifier::activated, this, [this, weak] {
        if (std::shared_ptr<Child> c = weak.lock())
            readAvailable(c);
    });
    if (child->pidfd >= 0) {
        child->exiting = new QSocketNotifier(child->pidfd, QSocketNotifier::Read, this);
        connect(child->exiting, &QSocketNotifier::activated, this, [this, weak] {
            if (std::shared_ptr<Child> c = weak.lock())
                childExited(c);
        });
    }
    verboseLog(QStringLiteral("[EdgeBrowser] speech browser started (pid %1)").arg(pid));

    // However the browser answers, a launch ends within its bound.
    m_launchExpired = false;
    m_scheduler.cancel(m_launchBound);
    m_launchBound = m_scheduler.schedule(kLaunchBoundMs, this, [this] {
        m_launchBound = 0;
        m_launchExpired = true;
        answerAll();
    });
    const auto giveUp = [this](const char *step) {
        verboseLog(QStringLiteral("[EdgeBrowser] the speech browser's page could not be prepared: %1")
                       .arg(QLatin1String(step)));
        cancelLaunchBound();
        shutdown();
        return false;
    };
    const auto gone = [this, pid] { return m_launchExpired || m_process != pid; };

    QString target;
    for (int attempt = 0; attempt < kPageAttempts && target.isEmpty(); ++attempt) {
        QCoro::Task<std::optional<QJsonObject>> asking = call(QStringLiteral("Target.getTargets"), {});
        const std::optional<QJsonObject> targets = co_await asking;
        if (!self)
            co_return false;
        if (gone())
            co_return giveUp("no page");
        if (targets) {
            for (const QJsonValue &info : targets->value(QStringLiteral("targetInfos")).toArray()) {
                const QJsonObject o = info.toObject();
                if (o.value(QStringLiteral("type")).toString() == QLatin1String("page")
                    && o.value(QStringLiteral("targetId")).isString()) {
                    target = o.value(QStringLiteral("targetId")).toString();
                    break;
                }
            }
        }
        if (target.isEmpty()) {
            co_await SchedulerSleep{m_scheduler, kPageRetryMs, this};
            if (gone())
                co_return giveUp("no page");
        }
    }
    if (target.isEmpty())
        co_return giveUp("no page");

    QCoro::Task<std::optional<QJsonObject>> attaching = call(
        QStringLiteral("Target.attachToTarget"),
        QJsonObject{{QStringLiteral("targetId"), target}, {QStringLiteral("flatten"), true}});
    const std::optional<QJsonObject> attached = co_await attaching;
    if (!self)
        co_return false;
    const QJsonValue sessionId = attached ? attached->value(QStringLiteral("sessionId")) : QJsonValue();
    if (gone() || !sessionId.isString())
        co_return giveUp("not attached");
    const QString session = sessionId.toString();

    QCoro::Task<std::optional<QJsonObject>> binding = call(QStringLiteral("Runtime.addBinding"),
                                                           QJsonObject{{QStringLiteral("name"), kBinding}}, session);
    const std::optional<QJsonObject> bound = co_await binding;
    if (!self)
        co_return false;
    if (gone() || !bound)
        co_return giveUp("no binding");

    QCoro::Task<std::optional<QJsonObject>> injecting = call(
        QStringLiteral("Runtime.evaluate"), QJsonObject{{QStringLiteral("expression"), pageScript()}}, session);
    const std::optional<QJsonObject> injected = co_await injecting;
    if (!self)
        co_return false;
    // A script that threw answers with exceptionDetails: every reading would
    // stay silent, so it counts as a failure.
    if (gone() || !injected || injected->contains(QStringLiteral("exceptionDetails")))
        co_return giveUp("the page script was not injected");

    m_session = session;
    m_ready = true;
    cancelLaunchBound();
    restartIdle();
    verboseLog(QStringLiteral("[EdgeBrowser] speech browser ready"));
    co_return true;
}

void EdgeBrowser::cancelLaunchBound()
{
    m_scheduler.cancel(m_launchBound);
    m_launchBound = 0;
}

std::optional<int> EdgeBrowser::post(const QString &method, const QJsonObject &params, const QString &session)
{
    if (m_toEdge < 0)
        return std::nullopt;
    const int id = ++m_nextId;
    QJsonObject message{
        {QStringLiteral("id"), id}, {QStringLiteral("method"), method}, {QStringLiteral("params"), params}};
    if (!session.isEmpty())
        message.insert(QStringLiteral("sessionId"), session);
    QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact);
    bytes.append('\0');
    if (!writeAll(m_toEdge, bytes))
        return std::nullopt;
    return id;
}

QCoro::Task<std::optional<QJsonObject>> EdgeBrowser::call(QString method, QJsonObject params, QString session)
{
    const std::optional<int> id = post(method, params, session);
    if (!id)
        co_return std::nullopt;
    static_assert(std::is_trivially_destructible_v<ReplyAwaiter>);
    auto reply = std::make_shared<Reply>();
    m_replies[*id] = reply;
    const int key = *id;
    m_scheduler.schedule(kCallTimeoutMs, this, [this, key] {
        const auto it = m_replies.find(key);
        if (it == m_replies.end())
            return;
        std::shared_ptr<Reply> late = it->second;
        m_replies.erase(it);
        late->resolve(std::nullopt);
    });
    co_await ReplyAwaiter{reply.get()};
    if (!reply->has)
        co_return std::nullopt;
    co_return QJsonObject(reply->value);
}

bool EdgeBrowser::send(const QVariantMap &request)
{
    if (!m_ready || m_session.isEmpty())
        return false;
    const QString type = request.value(QStringLiteral("type")).toString();
    QString expression;
    if (type == QLatin1String("speak")) {
        const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(request)).toJson(QJsonDocument::Compact);
        expression = QStringLiteral("lec.speak(") + QString::fromUtf8(json) + QLatin1Char(')');
    } else if (type == QLatin1String("pause")) {
        expression = QStringLiteral("lec.pause()");
    } else if (type == QLatin1String("resume")) {
        expression = QStringLiteral("lec.resume()");
    } else if (type == QLatin1String("stop")) {
        expression = QStringLiteral("lec.stop()");
    } else {
        return false;
    }
    restartIdle();
    return post(QStringLiteral("Runtime.evaluate"),
                QJsonObject{{QStringLiteral("expression"), expression}, {QStringLiteral("userGesture"), true}},
                m_session)
        .has_value();
}

void EdgeBrowser::restartIdle()
{
    m_scheduler.cancel(m_idle);
    m_idle = m_scheduler.schedule(kIdleMs, this, [this] {
        m_idle = 0;
        verboseLog(QStringLiteral("[EdgeBrowser] ten idle minutes: closing the speech browser"));
        shutdown();
    });
}

void EdgeBrowser::shutdown()
{
    m_scheduler.cancel(m_idle);
    m_idle = 0;
    if (m_process < 1)
        return;
    post(QStringLiteral("Browser.close"), {}, {});
    std::weak_ptr<Child> weak(m_child);
    m_scheduler.schedule(kTerminateAfterMs, this, [weak] {
        if (std::shared_ptr<Child> c = weak.lock(); c && !c->reaped)
            pidfdSignal(c->pidfd, SIGTERM);
    });
    m_ready = false;
}

void EdgeBrowser::readAvailable(const std::shared_ptr<Child> &child)
{
    if (child->fromEdge < 0)
        return;
    QByteArray buffer(kReadBytes, Qt::Uninitialized);
    while (true) {
        const ssize_t n = ::read(child->fromEdge, buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n <= 0) {
            Child::retire(child->reading);
            closeDescriptor(child->fromEdge);
            if (child->pidfd < 0) // no pidfd: the end of the pipe stands for the end of the process
                childExited(child);
            break;
        }
        child->pending.append(buffer.constData(), n);
    }
    qsizetype end;
    while ((end = child->pending.indexOf('\0')) >= 0) {
        const QByteArray message = child->pending.left(end);
        child->pending.remove(0, end + 1);
        // Each message is handled on its own turn, in the order received.
        QPointer<EdgeBrowser> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, message] {
                if (self)
                    self->handle(message);
            },
            Qt::QueuedConnection);
    }
}

void EdgeBrowser::childExited(const std::shared_ptr<Child> &child)
{
    if (child->reaped)
        return;
    readAvailable(child); // what it wrote before it ended
    Child::retire(child->exiting);
    int status = 0;
    pid_t reaped;
    do {
        reaped = ::waitpid(pid_t(child->pid), &status, child->pidfd >= 0 ? WNOHANG : 0);
    } while (reaped < 0 && errno == EINTR);
    if (reaped == 0)
        return; // not yet: the notifier fired early
    child->reaped = true;
    Child::retire(child->reading);
    closeDescriptor(child->fromEdge);
    closeDescriptor(child->pidfd);
    const qint64 pid = child->pid;
    QPointer<EdgeBrowser> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, pid] {
            if (self)
                self->processEnded(pid);
        },
        Qt::QueuedConnection);
}

void EdgeBrowser::handle(const QByteArray &message)
{
    const QJsonDocument doc = QJsonDocument::fromJson(message);
    if (!doc.isObject())
        return;
    const QJsonObject o = doc.object();
    const QJsonValue id = o.value(QStringLiteral("id"));
    if (id.isDouble() && id.toDouble() == double(id.toInteger())) {
        const auto it = m_replies.find(int(id.toInteger()));
        if (it == m_replies.end())
            return;
        std::shared_ptr<Reply> reply = it->second;
        m_replies.erase(it);
        if (o.contains(QStringLiteral("error")))
            reply->resolve(std::nullopt);
        else
            reply->resolve(o.value(QStringLiteral("result")).toObject());
        return;
    }
    if (o.value(QStringLiteral("method")).toString() != QLatin1String("Runtime.bindingCalled"))
        return;
    const QJsonObject params = o.value(QStringLiteral("params")).toObject();
    if (params.value(QStringLiteral("name")).toString() != kBinding
        || !params.value(QStringLiteral("payload")).isString())
        return;
    const QJsonDocument payload = QJsonDocument::fromJson(params.value(QStringLiteral("payload")).toString().toUtf8());
    if (!payload.isObject())
        return;
    restartIdle();
    Q_EMIT pageEvent(payload.object());
}

void EdgeBrowser::answerAll()
{
    auto waiting = std::move(m_replies);
    m_replies.clear();
    for (auto &[id, reply] : waiting)
        reply->resolve(std::nullopt);
}

void EdgeBrowser::processEnded(qint64 pid)
{
    if (pid != m_process)
        return;
    verboseLog(QStringLiteral("[EdgeBrowser] the speech browser ended (pid %1)").arg(pid));
    m_process = 0;
    m_session.clear();
    m_ready = false;
    closeDescriptor(m_toEdge);
    m_child.reset();
    answerAll();
    m_scheduler.cancel(m_idle);
    m_idle = 0;
    Q_EMIT closed();
}

#include "moc_EdgeBrowser.cpp"
