#pragma once
// Hands a spoken browser task to the local browser-automation server: a
// program in the user's project folder that the "uv" runner starts on demand
// with a fresh random token and a loopback port in its environment. Once it
// answers its health check, tasks go to it over HTTP on 127.0.0.1; it keeps
// running between tasks until stop().
//
// The server runs in a process group of its own, and only that group is ever
// ended; the group is noted in a file of the user's, so that a server left by
// a run that crashed is ended before the next start (when that group still
// runs the server's module, as this user). The token goes out only after the port is seen to belong to that
// group, so a program that bound the port first never receives it. Starts
// that overlap (command mode's background start and a task) share one.
//
// GUI thread; file checks and the /proc look-up run on workers.

#include "voicecommands/BridgeError.h"
#include "voicecommands/BridgeRunResult.h"
#include "voicecommands/VoiceActionOutcome.h"

#include <QCoroTask>

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QString>
#include <QThreadPool>
#include <exception>
#include <functional>

class Clock;
class LoopbackListeners;
class QNetworkAccessManager;
class QProcess;
class Scheduler;
class UserDefaults;

class OrvelBrowserBridge : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 8767;

    struct Services {
        UserDefaults &defaults;
        Clock &clock;
        Scheduler &scheduler;
        LoopbackListeners &listeners;
        // The user's home folder and this program's own environment.
        QString home;
        QProcessEnvironment environment;
        quint16 port = kDefaultPort;
        // Where the running server's process group is noted; empty: nowhere.
        QString serverRecord = {};
    };

    explicit OrvelBrowserBridge(Services services, QObject *parent = nullptr);
    // Ends the server's process group when it still runs.
    ~OrvelBrowserBridge() override;

    // Starts the server when needed and runs one task. Throws BridgeError,
    // or TransportError when "/run" got no HTTP answer.
    QCoro::Task<BridgeRunResult> run(QString goal, QString url = {});
    // A task as the voice action executor reports it: success only for
    // "done" without an error, the result's summary or the error's sentence.
    // Without the project folder or the runner, `notInstalled` answers
    // instead when given.
    QCoro::Task<VoiceActionOutcome> runForVoice(QString goal,
                                                std::function<QCoro::Task<VoiceActionOutcome>()> notInstalled = {});
    // Starts the server in the background; failures are only logged.
    void prewarm();
    // Ends the server (its whole process group) and forgets it.
    void stop();

    // The project folder: the setting, "~" expanded, else
    // <home>/Projects/Orvel-BrowserUse.
    static QString projectPath(const UserDefaults &defaults, const QString &home);
    // The same from the stored text.
    static QString projectPath(const QString &stored, const QString &home);
    // The runner: ~/.local/bin, /usr/local/bin, ~/.cargo/bin, then the PATH
    // of the given environment. Empty when none is executable.
    static QString findExecutable(const QString &name, const QString &home, const QProcessEnvironment &environment);
    // The server's PATH: the runner's folder, the system folders, then the
    // program's own PATH when it has one (never an empty part).
    static QString serverPath(const QString &runnerFolder, const QString &inheritedPath);

    QString logTail() const { return m_logTail; }
    bool isRunning() const;

Q_SIGNALS:
    void startSettled();

private:
    struct Answer {
        int status = 0;
        QJsonObject json;
    };
    QCoro::Task<> ensureRunning();
    QCoro::Task<> startAndWait();
    QCoro::Task<bool> isHealthy();
    QCoro::Task<> startProcess();
    QCoro::Task<Answer> request(QByteArray method, QString path, std::optional<QJsonObject> body, qint64 timeoutMs);
    void appendOutput(const QByteArray &chunk);

    Services m_s;
    // The record's reads and writes, in order, off the GUI thread.
    QThreadPool m_recordPool;
    QNetworkAccessManager *m_network;
    QPointer<QProcess> m_process;
    QString m_token;
    QString m_logTail;
    bool m_ensuring = false;
    std::exception_ptr m_settledError;
};
