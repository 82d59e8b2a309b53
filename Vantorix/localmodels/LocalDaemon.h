#pragma once
// The frame of a local model daemon: a Python script run by the interpreter of
// a virtual environment, driven with one JSON object per line over its standard
// input and output. The first line the script writes says whether it is ready
// ("ready": true, or false with an "error"); every request carries an "id" that
// its reply repeats.
//
// Everything runs on the thread of the object: output arrives through the event
// loop, time-outs through the scheduler. A caller awaits start() and sends
// requests only once it gave true. Two start() calls that overlap share one
// launch; a process that missed its ready time-out, died or was stopped is
// ended, and no line of it reaches a later launch. Every waiter is resolved
// exactly once: with the reply, or with none on a time-out, a failed write,
// the death of the process, stop() or the daemon's end.

#include "localmodels/DaemonProcess.h"

#include "platform/Clock.h"

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class DaemonWaiter;

class LocalDaemon : public QObject {
    Q_OBJECT
public:
    struct Launch {
        QString python; // the interpreter
        QString script; // the script's path, its first argument
        QStringList arguments; // after the script's path
        // Set over the inherited environment; PATH is always set (childEnvironment()).
        QMap<QString, QString> environment;
        qint64 readyTimeoutMs = 45000;
    };
    using ProcessFactory = std::function<std::unique_ptr<DaemonProcess>()>;

    LocalDaemon(Launch launch, Scheduler &scheduler, ProcessFactory processes, QObject *parent = nullptr);
    ~LocalDaemon() override;

    // True once the process runs and answered ready; a ready daemon answers at
    // once, a dead one is launched anew.
    QCoro::Task<bool> start();
    // The reply to `fields` (with a new "id"); none when the daemon is not
    // ready, the write failed, `timeoutMs` passed, the process died or stop().
    QCoro::Task<std::optional<QJsonObject>> request(QJsonObject fields, std::optional<qint64> timeoutMs = {});
    // A reply of several lines: every line with the request's id goes to
    // `interim` first; the request ends with the first line it answers false
    // for (or as request() does).
    using InterimLine = std::function<bool(const QJsonObject &line)>;
    QCoro::Task<std::optional<QJsonObject>> requestStream(QJsonObject fields, InterimLine interim);
    // A line that is not answered (no "id"); false when the daemon is not
    // ready or the write failed.
    bool notify(const QJsonObject &fields);
    // Ends the process and every waiting request.
    void stop();
    // Ends every waiting request with none; the process goes on.
    void failPendingRequests();

    bool isReady() const;
    // The running child's process id; none while no child runs.
    std::optional<qint64> processId() const;
    // The "error" of the last not-ready line.
    QString startupError() const { return m_startupError; }
    // The ready line of the running process (empty while it is not ready).
    QJsonObject readyLine() const { return isReady() ? m_readyLine : QJsonObject(); }
    const Launch &launchParameters() const { return m_launch; }

    // The inherited environment with the system's folders first on PATH (never
    // the current folder) and `set` over it.
    static QProcessEnvironment childEnvironment(const QProcessEnvironment &inherited,
                                                const QMap<QString, QString> &set);

private:
    struct Pending {
        std::shared_ptr<DaemonWaiter> waiter;
        Scheduler::TimerId timer = 0;
        InterimLine interim;
    };

    QCoro::Task<std::optional<QJsonObject>> send(QJsonObject fields, std::optional<qint64> timeoutMs,
                                                 InterimLine interim);
    void readOutput(const QByteArray &bytes);
    void handleLine(const QByteArray &line);
    void resolveReady(bool ready);
    void resolveRequest(qint64 id, std::optional<QJsonObject> reply);
    void processExited();
    void retireProcess();

    Launch m_launch;
    Scheduler &m_scheduler;
    ProcessFactory m_processes;
    std::unique_ptr<DaemonProcess> m_process;
    std::shared_ptr<DaemonWaiter> m_ready; // the handshake in progress
    Scheduler::TimerId m_readyTimer = 0;
    std::map<qint64, Pending> m_pending;
    qint64 m_requestId = 0;
    QByteArray m_buffer;
    bool m_started = false;
    QString m_startupError;
    QJsonObject m_readyLine;
};
