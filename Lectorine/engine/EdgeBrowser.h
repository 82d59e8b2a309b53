#pragma once
// The program's own speech browser: a private, hidden copy of the browser
// whose page speech offers Microsoft's natural voices. It runs headless with a
// profile folder of its own and is driven over its debugging pipe (descriptor
// 3 in, 4 out, one JSON message per NUL-ended frame): a blank page, a binding
// "lecEvent" and an injected page script (window.lec) that speaks requests and
// reports its progress through the binding. It closes after ten idle minutes
// and with the program.
//
// The child is spawned with only descriptors 0–4 open; it is signalled through
// a pidfd, so a signal never reaches a process that reused its id. A launch
// is bounded to 20 s however the browser answers.

#include "platform/Clock.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QSocketNotifier;

class EdgeBrowser : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kIdleMs = 600'000;
    static constexpr qint64 kCallTimeoutMs = 10'000;
    static constexpr qint64 kTerminateAfterMs = 2'000;
    static constexpr int kPageAttempts = 50;
    static constexpr qint64 kPageRetryMs = 200;
    static constexpr qint64 kLaunchBoundMs = 20'000;
    static constexpr qsizetype kReadBytes = 65'536;
    static inline const QString kBinding = QStringLiteral("lecEvent");

    // What to start: the browser's executable, its profile folder (made 0700)
    // and arguments after the Part's own (none in the program).
    struct Launch {
        QString executable;
        QString profileFolder;
        QStringList extraArguments;
    };
    // None: no speech browser is installed; nothing is spawned.
    using Locator = std::function<std::optional<Launch>()>;

    EdgeBrowser(Locator locate, Scheduler &scheduler, QObject *parent = nullptr);
    ~EdgeBrowser() override;

    // True when the browser is ready for requests; concurrent starts share one
    // launch.
    QCoro::Task<bool> start();
    // Hands a request ("speak", "pause", "resume", "stop") to the page script;
    // true when it was written. No answer is awaited.
    bool send(const QVariantMap &request);
    // Asks the browser to close; SIGTERM follows 2 s later.
    void shutdown();
    // One debugging call; none on an error reply, after 10 s, when the
    // browser ends or the write fails.
    QCoro::Task<std::optional<QJsonObject>> call(QString method, QJsonObject params, QString session = {});

    bool isReady() const { return m_ready; }
    bool isInstalled() const;
    qint64 processId() const { return m_process; }
    int lastMessageId() const { return m_nextId; }
    // The debugging session of the page (empty until ready).
    QString session() const { return m_session; }

    // The page script's text (defines window.lec).
    static QString pageScript();
    // The arguments after the executable's path.
    static QStringList arguments(const Launch &launch);

Q_SIGNALS:
    // One event of the page script, as decoded.
    void pageEvent(const QJsonObject &event);
    // The browser process has ended.
    void closed();

private:
    struct Reply;
    struct ReplyAwaiter;
    struct Child;

    QCoro::Task<bool> launch();
    std::optional<int> post(const QString &method, const QJsonObject &params, const QString &session);
    void restartIdle();
    void handle(const QByteArray &message);
    void readAvailable(const std::shared_ptr<Child> &child);
    void childExited(const std::shared_ptr<Child> &child);
    void processEnded(qint64 pid);
    void answerAll();
    void cancelLaunchBound();

    Locator m_locate;
    Scheduler &m_scheduler;
    bool m_ready = false;
    qint64 m_process = 0;
    int m_toEdge = -1;
    int m_nextId = 0;
    std::map<int, std::shared_ptr<Reply>> m_replies;
    QString m_session;
    std::shared_ptr<Child> m_child;
    // The launch in progress: its waiters and their result.
    bool m_launching = false;
    bool m_launchExpired = false;
    std::vector<std::shared_ptr<Reply>> m_launchWaiters;
    Scheduler::TimerId m_idle = 0;
    Scheduler::TimerId m_launchBound = 0;
};
