// The program itself, run as a user runs it, headless against the stand-in in
// a folder of its own: what it leaves on disk and with which modes, a
// termination signal during an upload, the next run re-delivering the take
// that signal kept, and a take folder that cannot be written.

#include "devservice/DevService.h"
#include "devservice/agent/AgentStandIn.h"
#include "devservice/transcription/TranscriptionSocket.h"

#include "support/StandInDictation.h"
#include "support/FileMode.h"
#include "support/TestRunner.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopeGuard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using devservice::FailureAction;
using devservice::FailureRule;

namespace {

const QString kEmail = QStringLiteral("eve@example.com");

} // namespace

class CommandLineAgainstStandIn : public QObject {
    Q_OBJECT

    std::unique_ptr<devservice::DevService> m_service;
    devservice::TranscriptionSocketServer *m_socket = nullptr;
    QTemporaryDir m_root;
    QString m_wav;

    QString folder(const QString &name) const { return m_root.filePath(name); }

    // The user's environment with its home and XDG folders in the sandbox.
    QProcessEnvironment sandboxEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", folder("home"));
        env.insert("XDG_DATA_HOME", folder("data"));
        env.insert("XDG_STATE_HOME", folder("state"));
        env.insert("XDG_CACHE_HOME", folder("cache"));
        env.insert("XDG_CONFIG_HOME", folder("config"));
        env.insert("XDG_RUNTIME_DIR", folder("runtime"));
        return env;
    }

    // Starts the program in the sandbox with the take; the sign-in code is
    // typed when it asks for it. Output collects what it prints.
    std::unique_ptr<QProcess> start(QString *output)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = sandboxEnvironment();
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::MergedChannels);
        QProcess *p = process.get();
        QObject::connect(p, &QProcess::readyRead, p, [this, p, output] {
            const QString more = QString::fromUtf8(p->readAll());
            *output += more;
            if (more.contains("Code:"))
                p->write((m_service->emailCode(kEmail) + "\n").toUtf8());
        });
        process->start(QStringLiteral(VANTORIX_APP_PATH),
                       {"--headless", "--local-server", m_service->apiBaseUrl().toString(), "--local-web",
                        m_service->webBaseUrl().toString(), "--sign-in", kEmail, "--take", m_wav});
        return process;
    }

    // The program in the sandbox without a display, a session bus or a chosen
    // Qt platform, as on a server or in a bare terminal.
    // The bus address names a socket nobody listens on, or (unsetBus) is not
    // set at all, so the bus library tries to start one and cannot.
    std::unique_ptr<QProcess> startBare(const QStringList &arguments, const QString &qpaPlatform = {},
                                        bool unsetBus = false)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", folder("home"));
        env.insert("XDG_RUNTIME_DIR", folder("runtime"));
        env.insert("XDG_CONFIG_HOME", folder("config"));
        env.insert("XDG_STATE_HOME", folder("state"));
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM"})
            env.remove(name);
        if (!unsetBus)
            env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + folder("runtime") + "/no-bus");
        if (!qpaPlatform.isEmpty())
            env.insert("QT_QPA_PLATFORM", qpaPlatform);
        process->setProcessEnvironment(env);
        process->start(QStringLiteral(VANTORIX_APP_PATH), arguments);
        return process;
    }

    // Every file the program left under the sandbox, relative to it.
    QStringList filesLeft() const
    {
        QStringList files;
        QDirIterator it(m_root.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(m_root.path()).relativeFilePath(it.next());
        return files;
    }

    QStringList keptTakes() const { return QDir(folder("data/Vantorix/Unsent")).entryList({"*.wav"}, QDir::Files); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        for (const char *name : {"home", "data", "state", "cache", "config", "runtime"})
            QVERIFY(QDir().mkpath(folder(name)));
        // The runtime folder is the user's alone, as a session makes it.
        QVERIFY(::chmod(QFile::encodeName(folder("runtime")).constData(), 0700) == 0);
        devservice::DevService::Options options;
        options.testControl = true;
        m_service = std::make_unique<devservice::DevService>(options);
        m_socket = devservice::TranscriptionSocketServer::install(*m_service);
        // The agent's stream, for a take that asks the agent.
        devservice::AgentStandIn::install(*m_service);
        QVERIFY(m_service->start());
        m_wav = standin::writeTake(m_root.filePath("mic.wav"), 3.5);
    }
    void cleanupTestCase() { m_service.reset(); }
    void init()
    {
        m_service->state().clearFailures();
        m_socket->errorOnStop.reset();
        QDir(folder("data")).removeRecursively();
        QDir(folder("state")).removeRecursively();
        QDir(folder("config")).removeRecursively();
        QDir().mkpath(folder("data"));
    }

    // The help and version texts need no display; the tray application
    // without one, or without a session bus for its keyring, says so in one
    // line and ends with status 1.
    void withoutADisplay_data()
    {
        QTest::addColumn<QString>("qpaPlatform"); // empty: none chosen (X11)
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("unsetBus");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("help") << "" << QStringList{"--help"} << false << 0 << "--take <file>"
                              << "";
        QTest::newRow("version") << "" << QStringList{"--version"} << false << 0 << "Vantorix "
                                 << "";
        QTest::newRow("the tray application, no session bus")
            << "offscreen" << QStringList{} << false << 1 << ""
            << "Vantorix needs a desktop session: no D-Bus session bus answers (DBUS_SESSION_BUS_ADDRESS), and "
               "the sign-in is kept in the keyring there. Run it in your desktop session, or with --headless.\n";
        QTest::newRow("the tray application") << "" << QStringList{"--headless"} << false << 1 << ""
                                              << "Vantorix needs a desktop session: no display is set (DISPLAY). "
                                                 "Run it in your desktop session, or use --sign-in or --take "
                                                 "without one.\n";
        const QString noKeyring = QStringLiteral(
            "Signing in needs the desktop's keyring, which is reached over a D-Bus session bus, and none answers "
            "(DBUS_SESSION_BUS_ADDRESS): run Vantorix in your desktop session or inside dbus-run-session, or add "
            "--headless to keep the sign-in for this run only.\n");
        QTest::newRow("a take, no bus address") << "" << QStringList{"--take", m_wav} << true << 1 << "" << noKeyring;
        QTest::newRow("a take, no bus at the address")
            << "" << QStringList{"--take", m_wav} << false << 1 << "" << noKeyring;
        QTest::newRow("a sign-in, no bus address")
            << "" << QStringList{"--sign-in", kEmail} << true << 1 << "" << noKeyring;
    }
    void withoutADisplay()
    {
        QFETCH(QString, qpaPlatform);
        QFETCH(QStringList, arguments);
        QFETCH(bool, unsetBus);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        auto run = startBare(arguments, qpaPlatform, unsetBus);
        QVERIFY(run->waitForFinished(30000));
        QCOMPARE(run->exitStatus(), QProcess::NormalExit);
        QCOMPARE(run->exitCode(), exitCode);
        QVERIFY2(QString::fromUtf8(run->readAllStandardOutput()).contains(out), qPrintable(out));
        if (exitCode == 0)
            QVERIFY(run->readAllStandardError().isEmpty());
        else
            QCOMPARE(QString::fromUtf8(run->readAllStandardError()), err);
    }

    // The sign-in asks for its code on the line of its question: in a
    // terminal the typed code stands after "Code:", and when the code comes
    // from a pipe the program ends that line itself, so what it says next
    // starts a line of its own.
    void theCodeIsAskedOnItsLine_data()
    {
        QTest::addColumn<bool>("terminal");
        QTest::newRow("in a terminal") << true;
        QTest::newRow("from a pipe") << false;
    }
    void theCodeIsAskedOnItsLine()
    {
        QFETCH(bool, terminal);
        if (terminal && QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
            QSKIP("needs script (util-linux) for a terminal");
        const QStringList arguments{"--headless", "--local-server", m_service->apiBaseUrl().toString(), "--sign-in",
                                    kEmail};
        QProcess run;
        QProcessEnvironment env = sandboxEnvironment();
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        QByteArray output;
        QString code;
        connect(&run, &QProcess::readyRead, this, [&] {
            output += run.readAll();
            if (code.isEmpty() && output.contains("Code:")) {
                code = m_service->emailCode(kEmail);
                run.write((code + (terminal ? "\r" : "\n")).toUtf8());
            }
        });
        if (terminal) {
            // A pseudo-terminal as the program's input and output: the
            // terminal echoes what is typed, as a user sees it.
            QStringList quoted{QStringLiteral(VANTORIX_APP_PATH)};
            for (const QString &argument : arguments)
                quoted << "'" + argument + "'";
            run.start(QStringLiteral("script"), {"-qefc", quoted.join(' '), "/dev/null"});
        } else {
            run.start(QStringLiteral(VANTORIX_APP_PATH), arguments);
        }
        QVERIFY(run.waitForStarted());
        const auto stop = qScopeGuard([&run] {
            run.kill();
            run.waitForFinished();
        });
        QTRY_VERIFY_WITH_TIMEOUT(run.state() == QProcess::NotRunning, 60000);
        QCOMPARE(run.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(output).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
        const qsizetype asked = lines.indexOf(QRegularExpression(QStringLiteral("^A sign-in code was sent to .*")));
        QVERIFY2(asked >= 0, output.constData());
        const QString question = QStringLiteral("A sign-in code was sent to %1. Code: ").arg(kEmail);
        QCOMPARE(lines.at(asked), terminal ? question + code : question);
        QCOMPARE(lines.value(asked + 1), QStringLiteral("Signed in as %1.").arg(kEmail));
    }

    // The running program cannot be dumped or read by other processes of the
    // user: its memory holds the session's tokens. The kernel shows it by
    // giving the files of the process's /proc folder to root; a root test runs the program
    // as the user nobody to see that.
    void theProgramIsNotDumpable()
    {
        QTemporaryDir home;
        QVERIFY(::chmod(QFile::encodeName(home.path()).constData(), 0777) == 0);
        QString program = QStringLiteral(VANTORIX_APP_PATH);
        QStringList arguments{"--headless", "--local-server", m_service->apiBaseUrl().toString(), "--sign-in", kEmail};
        if (::getuid() == 0) {
            if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
                QSKIP("needs setpriv to run the program as another user");
            arguments = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "--", program} + arguments;
            program = QStringLiteral("setpriv");
        }
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
            env.insert(name, home.path());
        env.remove("XDG_RUNTIME_DIR");
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        QByteArray output;
        connect(&run, &QProcess::readyRead, this, [&] { output += run.readAll(); });
        run.start(program, arguments);
        QVERIFY(run.waitForStarted());
        const auto stop = qScopeGuard([&run] {
            run.kill();
            run.waitForFinished();
        });
        QTRY_VERIFY_WITH_TIMEOUT(output.contains("Code:") || run.state() != QProcess::Running, 30000);
        QVERIFY2(run.state() == QProcess::Running, output.constData());
        const QString proc = QStringLiteral("/proc/%1").arg(run.processId());
        QVERIFY(QFileInfo(proc).ownerId() != 0); // the process runs as a user
        QCOMPARE(QFileInfo(proc + QStringLiteral("/environ")).ownerId(), 0u);
        QCOMPARE(QFileInfo(proc + QStringLiteral("/mem")).ownerId(), 0u);
    }

    // Under umask 022: a headless take run writes no settings, no secrets and
    // no launch-at-login entry, only its data folders, and those are the user's.
    void headlessRunKeepsToItsDataFolders()
    {
        const mode_t previous = ::umask(022);
        const auto restore = qScopeGuard([previous] { ::umask(previous); });
        m_service->state().scriptTranscription("a headless take");
        QString output;
        auto run = start(&output);
        QVERIFY(run->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(run->state() == QProcess::NotRunning, 60000);
        QVERIFY2(output.contains("Take: inserted text: a headless take"), qPrintable(output));
        QCOMPARE(run->exitCode(), 0);

        const QStringList files = filesLeft();
        for (const QString &file : files)
            QVERIFY2(file.startsWith("data/Vantorix/") || file.startsWith("state/Vantorix/")
                         || file.startsWith("cache/Vantorix/") || file == "mic.wav",
                     qPrintable(file));
        QVERIFY(!QFileInfo::exists(folder("config/autostart/vantorix.desktop")));
        QDirIterator it(folder("data/Vantorix"), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        QCOMPARE(testsupport::fileMode(folder("data/Vantorix")), 0700);
        while (it.hasNext()) {
            const QString path = it.next();
            QCOMPARE(testsupport::fileMode(path), QFileInfo(path).isDir() ? 0700 : 0600);
        }
    }

    // A take that asks the agent goes there: the run prints where it went
    // and, once the turn ends, the agent's answer (the stand-in's turn runs
    // a tool and says the time).
    void takeForTheAgentPrintsItsAnswer()
    {
        m_service->state().scriptTranscription("Agent, what time is it?");
        QString output;
        auto run = start(&output);
        QVERIFY(run->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(run->state() == QProcess::NotRunning, 60000);
        QVERIFY2(output.contains("Take: routed to the agent: ") && output.contains("what time is it"),
                 qPrintable(output));
        QVERIFY2(output.contains("Agent: It is 10:30. Anything else?"), qPrintable(output));
        QVERIFY2(!output.contains("no text was routed"), qPrintable(output));
        QVERIFY2(!output.contains("Take: inserted text"), qPrintable(output));
        QCOMPARE(run->exitCode(), 0);
    }

    // SIGTERM while the take's upload waits for its answer: the take is kept
    // with the reason "quit", and the next run sends it again and prints its text.
    void terminationDuringUploadKeepsTheTakeForTheNextRun()
    {
        m_socket->errorOnStop = devservice::TranscriptionSocketServer::StopError{"model unavailable", true};
        FailureRule stall;
        stall.method = "POST";
        stall.path = "/vantorix/transcribe";
        stall.action = FailureAction::Stall;
        stall.times = -1;
        m_service->state().addFailure(stall);
        m_service->state().clearRequests();

        QString output;
        auto first = start(&output);
        QVERIFY(first->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!m_service->state().requestsTo("POST", "/vantorix/transcribe").isEmpty(), 30000);
        QTest::qWait(200);
        ::kill(pid_t(first->processId()), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(first->state() == QProcess::NotRunning, 10000);
        QCOMPARE(first->exitStatus(), QProcess::NormalExit);
        QCOMPARE(first->exitCode(), 128 + SIGTERM);
        QVERIFY2(output.contains("the take is kept"), qPrintable(output));
        QCOMPARE(keptTakes().size(), 1);
        QCOMPARE(QDir(folder("data/Vantorix/Takes")).entryList(QDir::Files), QStringList());
        QFile record(folder("data/Vantorix/Unsent/") + QFileInfo(keptTakes().first()).completeBaseName() + ".json");
        QVERIFY(record.open(QIODevice::ReadOnly));
        QCOMPARE(QJsonDocument::fromJson(record.readAll()).object().value("reason").toString(), QString("quit"));

        // The next run: the service answers again.
        m_service->state().clearFailures();
        m_socket->errorOnStop.reset();
        m_service->state().scriptTranscription("the words that were kept");
        QString again;
        auto second = start(&again);
        QVERIFY(second->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(second->state() == QProcess::NotRunning, 60000);
        QVERIFY2(again.contains("Recovered text (Vantorix quit before the text came back): the words that were kept"),
                 qPrintable(again));
        QVERIFY2(again.contains("Take: inserted text:"), qPrintable(again));
        QCOMPARE(keptTakes(), QStringList());
    }

    // SIGTERM while the event loop cannot run (its thread held, as a read
    // that never returns holds it): the run still ends, with the signal's
    // status, and the take it was sending stays on disk for the next run,
    // which sends it again.
    void terminationWhileTheEventLoopIsHeldEndsTheRun()
    {
        FailureRule stall;
        stall.method = "POST";
        stall.path = "/vantorix/transcribe";
        stall.action = FailureAction::Stall;
        stall.times = -1;
        m_service->state().addFailure(stall);
        m_service->state().clearRequests();
        m_socket->errorOnStop = devservice::TranscriptionSocketServer::StopError{"model unavailable", true};

        QString output;
        auto first = start(&output);
        QVERIFY(first->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!m_service->state().requestsTo("POST", "/vantorix/transcribe").isEmpty(), 30000);
        // The program's main thread (the event loop's) stopped on its own; its
        // other threads run on.
        const pid_t pid = pid_t(first->processId());
        if (::ptrace(PTRACE_SEIZE, pid, nullptr, nullptr) != 0)
            QSKIP("this machine does not let a test stop one thread of its child (ptrace refused)");
        QVERIFY(::ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr) == 0);
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, __WALL), pid);
        QVERIFY2(WIFSTOPPED(status), "the program's main thread did not stop");
        ::kill(pid, SIGTERM);
        QTRY_VERIFY2_WITH_TIMEOUT(first->state() == QProcess::NotRunning,
                                  "the program did not end after SIGTERM while its event loop was held", 10000);
        QCOMPARE(first->exitCode(), 128 + SIGTERM);
        QVERIFY2(output.contains("ending now"), qPrintable(output));
        const int takesOnDisk = int(QDir(folder("data/Vantorix/Takes")).entryList({"*.wav"}, QDir::Files).size()
                                    + keptTakes().size());
        QCOMPARE(takesOnDisk, 1);

        // The next run finds the take and sends it.
        m_service->state().clearFailures();
        m_socket->errorOnStop.reset();
        m_service->state().scriptTranscription("the words that were kept");
        QString again;
        auto second = start(&again);
        QVERIFY(second->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(second->state() == QProcess::NotRunning, 60000);
        QVERIFY2(again.contains("the words that were kept"), qPrintable(again));
        QCOMPARE(keptTakes(), QStringList());
    }

    // A file where the take folder belongs: the run says at once that the
    // take cannot be saved, and the take streamed to the service still
    // brings its text.
    void unwritableTakeFolderIsReportedAtOnce()
    {
        QVERIFY(QDir().mkpath(folder("data/Vantorix")));
        QFile blocker(folder("data/Vantorix/Takes"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        m_service->state().scriptTranscription("heard without a file");
        QString output;
        auto run = start(&output);
        QVERIFY(run->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(run->state() == QProcess::NotRunning, 60000);
        const qsizetype notice = output.indexOf("Notice: The recording could not be saved: Not a directory.");
        QVERIFY2(notice >= 0, qPrintable(output));
        QVERIFY2(notice < output.indexOf("Take: inserted text: heard without a file"), qPrintable(output));
        QCOMPARE(run->exitCode(), 0);
        QVERIFY(QFileInfo(folder("data/Vantorix/Takes")).isFile());
    }
};

VANTORIX_TEST(CommandLineAgainstStandIn)
#include "tst_CommandLineAgainstStandIn.moc"
