// The bridge to the browser-automation server: results and their summaries,
// the error sentences, where the project and the runner are found, and whole
// runs against a real server (a Python stand-in that a fake runner starts in a
// throwaway home): token and port in its environment, the requests it gets,
// start-up failures, a program squatting on the port, overlapping starts and
// ending the server's whole process group.

#include "voicecommands/OrvelBrowserBridge.h"
#include "voicecommands/core/VoiceCommandsSettings.h"

#include "api/TransportError.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/linux/ProcLoopbackListeners.h"

#include "support/TestRunner.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>
#include <functional>
#include <optional>
#include <type_traits>

namespace {

QJsonObject jsonObject(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

QList<QJsonObject> jsonLines(const QString &file)
{
    QFile f(file);
    QList<QJsonObject> lines;
    if (!f.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            lines << QJsonDocument::fromJson(line).object();
    return lines;
}

bool processAlive(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0;
}

// Runs a task to its end on the event loop; the error it threw, if any.
template<typename T>
std::optional<QString> settle(QCoro::Task<T> task, std::type_identity_t<std::optional<T>> *value = nullptr,
                              int *kind = nullptr)
{
    std::optional<QString> error;
    bool done = false;
    [](QCoro::Task<T> task, std::optional<QString> &error, std::optional<T> *value, int *kind,
       bool &done) -> QCoro::Task<> {
        try {
            T v = co_await std::move(task);
            if (value)
                *value = v;
        } catch (const BridgeError &e) {
            error = e.description();
            if (kind)
                *kind = int(e.kind());
        } catch (const TransportError &e) {
            error = e.description();
        }
        done = true;
    }(std::move(task), error, value, kind, done);
    [[maybe_unused]] const bool finished = QTest::qWaitFor([&done] { return done; }, 60 * 1000);
    return error;
}

// A throwaway home with the fake runner in ~/.local/bin and the server in
// ~/Projects/Orvel-BrowserUse.
struct BridgeHome {
    QTemporaryDir dir;
    UserDefaults defaults;
    ProcLoopbackListeners listeners;
    QString project;
    quint16 port = freePort();

    explicit BridgeHome(bool withServer = true, bool withRunner = true)
    {
        project = dir.path() + QStringLiteral("/Projects/Orvel-BrowserUse");
        QDir().mkpath(project + QStringLiteral("/orvel_ultrafast"));
        if (withServer)
            QFile::copy(QFINDTESTDATA("data/voice_server.py"),
                        project + QStringLiteral("/orvel_ultrafast/voice_server.py"));
        if (withRunner) {
            QDir().mkpath(dir.path() + QStringLiteral("/.local/bin"));
            QFile::copy(QFINDTESTDATA("data/uv"), runner());
            QFile(runner()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    }
    QString runner() const { return dir.path() + QStringLiteral("/.local/bin/uv"); }
    QString record() const { return dir.path() + QStringLiteral("/state/bridge-server"); }
    void write(const QString &name, const QByteArray &text) const
    {
        QFile f(project + QLatin1Char('/') + name);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QList<QJsonObject> starts() const { return jsonLines(project + QStringLiteral("/starts.log")); }
    QList<QJsonObject> requests() const { return jsonLines(project + QStringLiteral("/requests.log")); }

    OrvelBrowserBridge::Services services(Clock &clock, Scheduler &scheduler, const QString &pathVariable)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir.path());
        if (pathVariable.isNull())
            env.remove(QStringLiteral("PATH"));
        else
            env.insert(QStringLiteral("PATH"), pathVariable);
        return {defaults, clock, scheduler, listeners, dir.path(), env, port, record()};
    }
};

const QString kSystemPath = QStringLiteral("/usr/local/bin:/usr/bin:/bin");

} // namespace

class OrvelBrowserBridgeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void summary_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("summary");
        const char *three =
            R"({"status":"done","title":"Flights","steps":[{"action":"a"},{"action":"b"},{"action":"c"}]})";
        QTest::newRow("three steps") << QByteArray(three) << "done" << QStringLiteral("Done in 3 steps \u00B7 Flights");
        QTest::newRow("one step") << QByteArray(R"({"status":"done","title":"Flights","steps":[{"action":"a"}]})")
                                  << "done" << QStringLiteral("Done in 1 step \u00B7 Flights");
        QTest::newRow("no steps, only a url") << QByteArray(R"({"status":"done","url":"https:\/\/x.org\/"})") << "done"
                                              << QStringLiteral("Already there: https://x.org/");
        QTest::newRow("empty title falls to the url")
            << QByteArray(R"({"status":"done","title":"","url":"u"})") << "done" << QStringLiteral("Already there: u");
        QTest::newRow("done with an error")
            << QByteArray(R"({"status":"done","error":"captcha","steps":[{"action":"a"}]})") << "done"
            << QStringLiteral("captcha");
        QTest::newRow("empty error is none") << QByteArray(R"({"status":"blocked","error":"","title":"T"})")
                                             << "blocked" << QStringLiteral("Couldn't finish (blocked) \u00B7 T");
        QTest::newRow("no status") << QByteArray(R"({"title":"T"})") << "unknown" << QStringLiteral("unknown \u00B7 T");
        QTest::newRow("status not a string")
            << QByteArray(R"({"status":3})") << "unknown" << QStringLiteral("unknown \u00B7 ");
        // A step without a string action is skipped; a non-object empties the list.
        QTest::newRow("step without action skipped")
            << QByteArray(R"({"status":"done","title":"T","steps":[{"action":"a"},{"x":1},{"action":2}]})") << "done"
            << QStringLiteral("Done in 1 step \u00B7 T");
        QTest::newRow("a step not an object")
            << QByteArray(R"({"status":"done","title":"T","steps":[{"action":"a"},"b"]})") << "done"
            << QStringLiteral("Already there: T");
        QTest::newRow("steps not a list") << QByteArray(R"({"status":"done","title":"T","steps":{"action":"a"}})")
                                          << "done" << QStringLiteral("Already there: T");
    }
    void summary()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, status);
        QFETCH(QString, summary);
        const BridgeRunResult r = BridgeRunResult::fromJson(QJsonDocument::fromJson(answer).object());
        QCOMPARE(r.status, status);
        QCOMPARE(r.summary(), summary);
    }

    void resultFields()
    {
        const BridgeRunResult r = BridgeRunResult::fromJson(jsonObject(
            R"({"status":"done","elapsed_ms":1234,"url":"u","title":"t","steps":[{"action":"click"},{"action":"type"}]})"));
        QCOMPARE(r.elapsedMs, 1234);
        QCOMPARE(r.url, QStringLiteral("u"));
        QCOMPARE(r.title, QStringLiteral("t"));
        QCOMPARE(r.steps, (QStringList{"click", "type"}));
        QVERIFY(!r.error);
        QCOMPARE(BridgeRunResult::fromJson(jsonObject(R"({"elapsed_ms":"12"})")).elapsedMs, 0);
        QCOMPARE(BridgeRunResult::fromJson(jsonObject(R"({"elapsed_ms":1.5})")).elapsedMs, 0);
    }

    void errorSentences_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("expected");
        const QString longError(300, QLatin1Char('e'));
        const QString longTail = QString(100, QLatin1Char('a')) + QString(300, QLatin1Char('b'));
        QTest::newRow("project") << BridgeError::projectMissing("/h/p").description()
                                 << "Orvel-BrowserUse not found at /h/p";
        QTest::newRow("start, tail cut to 300")
            << BridgeError::startTimeout(longTail).description()
            << "Orvel voice bridge did not start: " + QString(300, QLatin1Char('b'));
        QTest::newRow("http, message cut to 200")
            << BridgeError::http(500, longError).description() << "Orvel bridge HTTP 500: " + QString(200, 'e');
        QTest::newRow("http without message") << BridgeError::http(500, {}).description() << "Orvel bridge HTTP 500: ";
        QTest::newRow("uv") << BridgeError::uvMissing().description()
                            << "uv is not installed (needed to run Orvel Ultrafast)";
        QTest::newRow("busy") << BridgeError::busy().description() << "A browser run is already in progress";
    }
    void errorSentences()
    {
        QFETCH(QString, description);
        QFETCH(QString, expected);
        QCOMPARE(description, expected);
    }

    void projectPath_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("folder");
        QTest::newRow("empty") << QString() << "/home/u/Projects/Orvel-BrowserUse";
        QTest::newRow("only spaces") << "   "
                                     << "/home/u/Projects/Orvel-BrowserUse";
        QTest::newRow("tilde") << " ~/code/bridge\n"
                               << "/home/u/code/bridge";
        QTest::newRow("absolute") << "/srv/bridge"
                                  << "/srv/bridge";
    }
    void projectPath()
    {
        QFETCH(QString, setting);
        QFETCH(QString, folder);
        UserDefaults defaults;
        settings::write(defaults, voicecommandssettings::kOrvelProjectPath, setting);
        QCOMPARE(OrvelBrowserBridge::projectPath(defaults, QStringLiteral("/home/u")), folder);
    }

    // The runner is looked for in the user's folders first, then along the
    // program's PATH; the server's PATH begins with the runner's folder and
    // never ends with an empty part (which would search the working folder).
    void runnerAndServerPath()
    {
        BridgeHome home(true, false);
        const QString bin = home.dir.path() + QStringLiteral("/bin");
        QDir().mkpath(bin);
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), bin);
        QCOMPARE(OrvelBrowserBridge::findExecutable(QStringLiteral("uv"), home.dir.path(), env), QString());
        QFile::copy(QFINDTESTDATA("data/uv"), bin + QStringLiteral("/uv"));
        QFile(bin + QStringLiteral("/uv")).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QCOMPARE(OrvelBrowserBridge::findExecutable(QStringLiteral("uv"), home.dir.path(), env), bin + "/uv");
        QDir().mkpath(home.dir.path() + QStringLiteral("/.local/bin"));
        QFile::copy(QFINDTESTDATA("data/uv"), home.runner());
        QFile(home.runner()).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QCOMPARE(OrvelBrowserBridge::findExecutable(QStringLiteral("uv"), home.dir.path(), env), home.runner());

        QCOMPARE(OrvelBrowserBridge::serverPath(QStringLiteral("/r"), QStringLiteral("/a:/b")),
                 QStringLiteral("/r:/usr/local/bin:/usr/bin:/bin:/a:/b"));
        QCOMPARE(OrvelBrowserBridge::serverPath(QStringLiteral("/r"), QString()),
                 QStringLiteral("/r:/usr/local/bin:/usr/bin:/bin"));
    }

    // Nothing is started without the server's file (the runner is not even
    // looked for) or without a runner.
    void notInstalled()
    {
        QtScheduler scheduler;
        SystemClock clock;
        {
            BridgeHome home(false, false);
            OrvelBrowserBridge bridge(home.services(clock, scheduler, kSystemPath));
            int kind = -1;
            QCOMPARE(settle(bridge.run(QStringLiteral("x"))), "Orvel-BrowserUse not found at " + home.project);
            QVERIFY(!bridge.isRunning());
            settle(bridge.run(QStringLiteral("x")), nullptr, &kind);
            QCOMPARE(kind, int(BridgeError::Kind::projectMissing));
            // The voice action falls back to what the caller offers.
            std::optional<VoiceActionOutcome> outcome;
            settle(
                bridge.runForVoice(QStringLiteral("go to example.org"),
                                   []() -> QCoro::Task<VoiceActionOutcome> {
                                       co_return VoiceActionOutcome{true, QStringLiteral("Opened example.org"), {}, {}};
                                   }),
                &outcome);
            QCOMPARE(outcome->message, QStringLiteral("Opened example.org"));
        }
        {
            BridgeHome home(true, false);
            OrvelBrowserBridge bridge(home.services(clock, scheduler, QString()));
            QCOMPARE(settle(bridge.run(QStringLiteral("x"))),
                     QStringLiteral("uv is not installed (needed to run Orvel Ultrafast)"));
            std::optional<VoiceActionOutcome> outcome;
            settle(bridge.runForVoice(QStringLiteral("x")), &outcome);
            QCOMPARE(*outcome,
                     (VoiceActionOutcome{false, "uv is not installed (needed to run Orvel Ultrafast)", "globe", {}}));
        }
    }

    // A task against the real server: started once with a fresh upper-case
    // token and the port in its environment, from the project folder, with
    // the runner's folder first on its PATH; every request carries the token
    // and Host; the answers map to results and errors.
    void tasksAgainstTheServer()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is not installed");
        QtScheduler scheduler;
        SystemClock clock;
        BridgeHome home;
        home.write("answer.json", R"({"status":"done","title":"Flights","elapsed_ms":900,
                                      "steps":[{"action":"open"},{"action":"type"},{"action":"click"}]})");
        OrvelBrowserBridge bridge(home.services(clock, scheduler, QString()));

        std::optional<BridgeRunResult> result;
        QCOMPARE(
            settle(bridge.run(QStringLiteral("find flights to Oslo"), QStringLiteral("https://example.org")), &result),
            std::nullopt);
        QCOMPARE(result->summary(), QStringLiteral("Done in 3 steps \u00B7 Flights"));
        QCOMPARE(result->elapsedMs, 900);

        const QList<QJsonObject> starts = home.starts();
        QCOMPARE(starts.size(), 1);
        const QString token = starts.at(0).value("token").toString();
        QVERIFY2(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                     .match(token)
                     .hasMatch(),
                 qPrintable(token));
        QCOMPARE(starts.at(0).value("port").toInt(), int(home.port));
        QCOMPARE(QDir(starts.at(0).value("cwd").toString()).canonicalPath(), QDir(home.project).canonicalPath());
        // The program had no PATH: the runner's folder and the system's, no empty part.
        QCOMPARE(starts.at(0).value("path").toString(),
                 QFileInfo(home.runner()).absolutePath() + QStringLiteral(":/usr/local/bin:/usr/bin:/bin"));

        QList<QJsonObject> requests = home.requests();
        QVERIFY(requests.size() >= 2);
        for (const QJsonObject &r : requests) {
            QCOMPARE(r.value("token").toString(), token);
            QCOMPARE(r.value("host").toString(), QStringLiteral("127.0.0.1:%1").arg(home.port));
        }
        QCOMPARE(requests.first().value("path").toString(), QStringLiteral("/health"));
        const QJsonObject run = requests.last();
        QCOMPARE(run.value("path").toString(), QStringLiteral("/run"));
        QCOMPARE(run.value("content_type").toString(), QStringLiteral("application/json"));
        QCOMPARE(run.value("body").toObject(),
                 jsonObject(R"({"goal":"find flights to Oslo","url":"https:\/\/example.org"})"));

        // The running server is reused; an empty address is left out.
        home.write("answer.json", R"({"status":"done","error":"captcha","title":"T"})");
        std::optional<VoiceActionOutcome> outcome;
        settle(bridge.runForVoice(QStringLiteral("book it")), &outcome);
        QCOMPARE(*outcome, (VoiceActionOutcome{false, "captcha", "globe", {}}));
        QCOMPARE(home.requests().last().value("body").toObject(), jsonObject(R"({"goal":"book it"})"));
        QCOMPARE(home.starts().size(), 1);

        home.write("answer_status", "409");
        QCOMPARE(settle(bridge.run(QStringLiteral("again"))), QStringLiteral("A browser run is already in progress"));
        home.write("answer_status", "500");
        home.write("answer.json", "{\"error\":\"" + QByteArray(300, 'z') + "\"}");
        QCOMPARE(settle(bridge.run(QStringLiteral("again"))),
                 "Orvel bridge HTTP 500: " + QString(200, QLatin1Char('z')));
        home.write("answer.json", "[1,2]");
        QCOMPARE(settle(bridge.run(QStringLiteral("again"))), QStringLiteral("Orvel bridge HTTP 500: "));
        home.write("answer_status", "200");
        home.write("answer.json", "not json");
        QCOMPARE(settle(bridge.run(QStringLiteral("again")), &result), std::nullopt);
        QCOMPARE(result->status, QStringLiteral("unknown"));
        QCOMPARE(home.starts().size(), 1);
    }

    // A server that exits while starting ends the wait at once with the last
    // 300 characters it printed; one whose health says "ok": "true" (a string)
    // is never ready and is ended after 25 s.
    void startFailures()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is not installed");
        QtScheduler scheduler;
        SystemClock clock;
        {
            BridgeHome home;
            home.write("mode", "exit-early");
            OrvelBrowserBridge bridge(home.services(clock, scheduler, kSystemPath));
            QElapsedTimer timer;
            timer.start();
            const std::optional<QString> error = settle(bridge.run(QStringLiteral("x")));
            QVERIFY(timer.elapsed() < 20 * 1000);
            QVERIFY(error);
            QVERIFY2(error->startsWith(QStringLiteral("Orvel voice bridge did not start: ")), qPrintable(*error));
            QVERIFY2(error->endsWith(QStringLiteral("xEND\n")), qPrintable(*error));
            QCOMPARE(error->size(), QStringLiteral("Orvel voice bridge did not start: ").size() + 300);
            QVERIFY(!bridge.isRunning());
        }
        {
            BridgeHome home;
            home.write("mode", "string-ok");
            ManualClock manual;
            OrvelBrowserBridge bridge(home.services(manual, manual, kSystemPath));
            std::optional<QString> error;
            bool done = false;
            [](OrvelBrowserBridge &bridge, std::optional<QString> &error, bool &done) -> QCoro::Task<> {
                try {
                    auto task = bridge.run(QStringLiteral("x"));
                    co_await std::move(task);
                } catch (const BridgeError &e) {
                    error = e.description();
                }
                done = true;
            }(bridge, error, done);
            QTRY_COMPARE_WITH_TIMEOUT(home.starts().size(), 1, 20000);
            // Health answers arrive (not ready) while the clock is moved on.
            for (int i = 0; i < 200 && !done; ++i) {
                QTest::qWait(30);
                manual.advance(300);
            }
            QVERIFY(done);
            QVERIFY2(error && error->startsWith(QStringLiteral("Orvel voice bridge did not start: ")),
                     qPrintable(error.value_or("none")));
            QVERIFY(home.requests().size() >= 1);
            QVERIFY(!bridge.isRunning());
            const qint64 pid = home.starts().at(0).value("pid").toInteger();
            QTRY_VERIFY(!processAlive(pid));
        }
    }

    // Whoever bound the port first never gets a request, and so never the
    // token: our server cannot bind, and the bridge says why it did not start.
    void squatterNeverSeesTheToken()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is not installed");
        QtScheduler scheduler;
        SystemClock clock;
        BridgeHome home;
        QTcpServer squatter;
        QVERIFY(squatter.listen(QHostAddress::LocalHost, home.port));
        QByteArray seen;
        connect(&squatter, &QTcpServer::newConnection, &squatter, [&] {
            QTcpSocket *socket = squatter.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [&seen, socket] { seen += socket->readAll(); });
            // It answers like a ready server.
            socket->write(
                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\n\r\n{\"ok\":true}");
        });
        OrvelBrowserBridge bridge(home.services(clock, scheduler, kSystemPath));
        const std::optional<QString> error = settle(bridge.run(QStringLiteral("x")));
        QVERIFY(error);
        QCOMPARE(
            *error,
            QStringLiteral("Orvel voice bridge did not start: port %1 is in use by another program").arg(home.port));
        QCOMPARE(seen, QByteArray());
        QCOMPARE(home.requests().size(), 0);
    }

    // Command mode's background start and a task that overlap share one
    // start; stop() ends the runner and the server it started, twice is
    // harmless, and the next task starts a new server with a new token.
    void sharedStartAndStop()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is not installed");
        QtScheduler scheduler;
        SystemClock clock;
        BridgeHome home;
        home.write("answer.json", R"({"status":"done","title":"T","steps":[{"action":"a"}]})");
        OrvelBrowserBridge bridge(home.services(clock, scheduler, kSystemPath));
        bridge.prewarm();
        QCOMPARE(settle(bridge.run(QStringLiteral("one"))), std::nullopt);
        QCOMPARE(home.starts().size(), 1);
        const QJsonObject first = home.starts().at(0);
        const qint64 server = first.value("pid").toInteger();
        QVERIFY(processAlive(server));

        bridge.stop();
        bridge.stop();
        QVERIFY(!bridge.isRunning());
        QTRY_VERIFY(!processAlive(server));

        QCOMPARE(settle(bridge.run(QStringLiteral("two"))), std::nullopt);
        QCOMPARE(home.starts().size(), 2);
        QVERIFY(home.starts().at(1).value("token").toString() != first.value("token").toString());
        QCOMPARE(home.requests().last().value("token").toString(), home.starts().at(1).value("token").toString());
        const qint64 second = home.starts().at(1).value("pid").toInteger();
        // The server leads no group of its own: the runner's group is ended.
        QVERIFY(home.starts().at(1).value("pgid").toInteger() != second);
        // The running server's group is noted in a user-only file, gone after a stop.
        QTRY_VERIFY(QFile::exists(home.record()));
        const QFileDevice::Permissions mode = QFile::permissions(home.record());
        QVERIFY(mode.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(
            !(mode
              & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther)));
        QFile noted(home.record());
        QVERIFY(noted.open(QIODevice::ReadOnly));
        QCOMPARE(noted.readAll().trimmed().toLongLong(), home.starts().at(1).value("pgid").toInteger());
        bridge.stop();
        QTRY_VERIFY(!processAlive(second));
        QTRY_VERIFY(!QFile::exists(home.record()));
    }

    // A server a crashed run left on the port is ended before the next start
    // when its noted group still runs the server's module; a group that runs
    // something else is left alone.
    void leftoverServerOfACrashedRun()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is not installed");
        QtScheduler scheduler;
        SystemClock clock;
        BridgeHome home;
        home.write("answer.json", R"({"status":"done","title":"T","steps":[{"action":"a"}]})");
        auto startInOwnGroup = [&](const QString &program, const QStringList &arguments) {
            auto *p = new QProcess(this);
            p->setProgram(program);
            p->setArguments(arguments);
            p->setWorkingDirectory(home.project);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("ORVEL_VOICE_PORT"), QString::number(home.port));
            env.insert(QStringLiteral("ORVEL_VOICE_TOKEN"), QStringLiteral("OLD"));
            p->setProcessEnvironment(env);
            p->setChildProcessModifier([] { ::setpgid(0, 0); });
            p->start();
            p->waitForStarted();
            return p;
        };
        auto noteGroup = [&](qint64 group) {
            QDir().mkpath(QFileInfo(home.record()).path());
            QFile record(home.record());
            QVERIFY(record.open(QIODevice::WriteOnly));
            record.write(QByteArray::number(group));
        };

        // Something else in a group of its own, named in the record: untouched.
        QProcess *other = startInOwnGroup(QStringLiteral("sleep"), {QStringLiteral("60")});
        noteGroup(other->processId());
        {
            OrvelBrowserBridge bridge(home.services(clock, scheduler, kSystemPath));
            QCOMPARE(settle(bridge.run(QStringLiteral("one"))), std::nullopt);
        }
        QVERIFY(processAlive(other->processId()));
        other->kill();
        other->waitForFinished();

        // The server of a crashed run holds the port: ended, ours starts.
        QProcess *left = startInOwnGroup(home.runner(),
                                         {"run", "--no-sync", "python", "-m", "orvel_ultrafast.voice_server"});
        QTRY_COMPARE_WITH_TIMEOUT(home.starts().size(), 2, 30000);
        const qint64 leftServer = home.starts().at(1).value("pid").toInteger();
        noteGroup(left->processId());
        OrvelBrowserBridge bridge(home.services(clock, scheduler, kSystemPath));
        QCOMPARE(settle(bridge.run(QStringLiteral("two"))), std::nullopt);
        QVERIFY(!processAlive(leftServer));
        QCOMPARE(home.starts().size(), 3);
        QCOMPARE(home.requests().last().value("token").toString(), home.starts().at(2).value("token").toString());
        bridge.stop();
    }
};

VANTORIX_TEST(OrvelBrowserBridgeTest)
#include "tst_OrvelBrowserBridge.moc"
