// The speech browser against a stand-in browser on the debugging pipe
// (fake_speech_browser.py): one spawn for concurrent starts and the launch's
// message ids, requests refused before the page is ready, replies and
// events whatever the reads' boundaries, a failed injection, the launch's
// bound, the idle close with its signal, and the end of the browser.

#include "Lectorine/engine/EdgeBrowser.h"
#include "Lectorine/engine/EdgeLocator.h"
#include "Lectorine/engine/SiblingSpeechLink.h"
#include "platform/Clock.h"

#include "support/TestRunner.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// How long one step of the browser (another process) may take: a loaded
// machine stretches it.
constexpr int kBrowserStepMs = 30000;

QString fakeBrowserPath()
{
    return qEnvironmentVariable("VANTORIX_SOURCE_DIR")
        + QStringLiteral("/tests/Lectorine/engine/fake_speech_browser.py");
}

struct BrowserRig {
    QTemporaryDir dir;
    ManualClock clock;
    std::unique_ptr<EdgeBrowser> browser;

    explicit BrowserRig(const QString &mode = QStringLiteral("normal"), bool installed = true)
    {
        const QString log = logPath();
        const QString profile = dir.filePath(QStringLiteral("Edge voices"));
        browser = std::make_unique<EdgeBrowser>(
            [installed, mode, log, profile]() -> std::optional<EdgeBrowser::Launch> {
                if (!installed)
                    return std::nullopt;
                return EdgeBrowser::Launch{
                    fakeBrowserPath(),
                    profile,
                    {QStringLiteral("--fake-mode=") + mode, QStringLiteral("--fake-log=") + log}};
            },
            clock);
    }
    // The browser ends before its folder goes.
    ~BrowserRig()
    {
        if (browser->processId() <= 0)
            return;
        QSignalSpy closed(browser.get(), &EdgeBrowser::closed);
        browser->shutdown();
        if (!closed.wait(1000)) {
            clock.advance(EdgeBrowser::kTerminateAfterMs);
            closed.wait(3000);
        }
    }
    QString logPath() const { return dir.filePath(QStringLiteral("browser.log")); }
    QStringList logLines() const
    {
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    int spawns() const { return int(logLines().filter(QRegularExpression(QStringLiteral("^spawn "))).size()); }
    // The messages the browser received, in order.
    QList<QJsonObject> received() const
    {
        QList<QJsonObject> out;
        for (const QString &line : logLines())
            if (line.startsWith(QLatin1Char('{')))
                out << QJsonDocument::fromJson(line.toUtf8()).object();
        return out;
    }
    bool startAndWait() { return QCoro::waitFor(browser->start()); }
};

QVariantMap speakRequest(const QString &id, const QStringList &chunks)
{
    return {{QStringLiteral("type"), QStringLiteral("speak")},
            {QStringLiteral("id"), id},
            {QStringLiteral("chunks"), chunks},
            {QStringLiteral("person"), QStringLiteral("ava")},
            {QStringLiteral("lang"), QStringLiteral("en-US")},
            {QStringLiteral("rate"), 1.0},
            {QStringLiteral("volume"), 1.0}};
}

} // namespace

class EdgeBrowserTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twoStartsShareOneLaunch()
    {
        BrowserRig rig;
        std::optional<bool> first, second;
        QCoro::Task<void> a = rig.browser->start().then([&](bool ok) { first = ok; });
        QCoro::Task<void> b = rig.browser->start().then([&](bool ok) { second = ok; });
        QTRY_VERIFY_WITH_TIMEOUT(first && second, 10000);
        QVERIFY(*first);
        QVERIFY(*second);
        QCOMPARE(rig.spawns(), 1);
        // The launch's calls carry the ids 1 to 4, the page script last.
        const QList<QJsonObject> sent = rig.received();
        QCOMPARE(sent.size(), 4);
        const QStringList methods{QStringLiteral("Target.getTargets"), QStringLiteral("Target.attachToTarget"),
                                  QStringLiteral("Runtime.addBinding"), QStringLiteral("Runtime.evaluate")};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(sent.at(i).value(QStringLiteral("id")).toInt(), i + 1);
            QCOMPARE(sent.at(i).value(QStringLiteral("method")).toString(), methods.at(i));
        }
        QCOMPARE(sent.at(1).value(QStringLiteral("params")).toObject().value(QStringLiteral("targetId")).toString(),
                 QStringLiteral("PAGE-1"));
        QVERIFY(!sent.at(1).contains(QStringLiteral("sessionId")));
        QCOMPARE(sent.at(2).value(QStringLiteral("sessionId")).toString(), QStringLiteral("SESSION-1"));
        QCOMPARE(sent.at(2).value(QStringLiteral("params")).toObject().value(QStringLiteral("name")).toString(),
                 QStringLiteral("lecEvent"));
        QVERIFY(sent.at(3)
                    .value(QStringLiteral("params"))
                    .toObject()
                    .value(QStringLiteral("expression"))
                    .toString()
                    .startsWith(QStringLiteral("window.lec =")));
        QVERIFY(rig.browser->isReady());
        // The profile folder is the user's alone.
        QCOMPARE(QFileInfo(rig.dir.filePath(QStringLiteral("Edge voices"))).permissions() & 0x0077, 0);

        // Ready: a start answers at once, without a message.
        const int before = rig.browser->lastMessageId();
        QVERIFY(rig.startAndWait());
        QCOMPARE(rig.browser->lastMessageId(), before);
        QCOMPARE(rig.spawns(), 1);
    }

    void notInstalledSpawnsNothing()
    {
        BrowserRig rig(QStringLiteral("normal"), false);
        QVERIFY(!rig.browser->isInstalled());
        QVERIFY(!rig.startAndWait());
        QCOMPARE(rig.spawns(), 0);
        QCOMPARE(rig.browser->processId(), 0);
    }

    void requestsBeforeReadyOrOfAnotherTypeAreRefused_data()
    {
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("sent");
        QTest::newRow("speak before the launch") << false << QStringLiteral("speak") << false;
        QTest::newRow("stop before the launch") << false << QStringLiteral("stop") << false;
        QTest::newRow("another type") << true << QStringLiteral("shout") << false;
        QTest::newRow("no type") << true << QString() << false;
        QTest::newRow("pause") << true << QStringLiteral("pause") << true;
        QTest::newRow("resume") << true << QStringLiteral("resume") << true;
        QTest::newRow("stop") << true << QStringLiteral("stop") << true;
    }
    void requestsBeforeReadyOrOfAnotherTypeAreRefused()
    {
        QFETCH(bool, ready);
        QFETCH(QString, type);
        QFETCH(bool, sent);
        BrowserRig rig;
        if (ready)
            QVERIFY(rig.startAndWait());
        const int before = rig.browser->lastMessageId();
        const int idleTimers = rig.clock.pendingTimers();
        QVariantMap request;
        if (!type.isNull())
            request.insert(QStringLiteral("type"), type);
        QCOMPARE(rig.browser->send(request), sent);
        QCOMPARE(rig.browser->lastMessageId(), before + (sent ? 1 : 0));
        if (!sent) {
            QCOMPARE(rig.clock.pendingTimers(), idleTimers); // the idle timer was not restarted
            return;
        }
        const QString expression = QStringLiteral("lec.") + type + QStringLiteral("()");
        QTRY_VERIFY(
            !rig.received().isEmpty()
            && rig.received().last().value(QStringLiteral("params")).toObject().value(QStringLiteral("expression"))
                == expression);
        QVERIFY(rig.received()
                    .last()
                    .value(QStringLiteral("params"))
                    .toObject()
                    .value(QStringLiteral("userGesture"))
                    .toBool());
    }

    void eventsArriveOnceAndInOrderWhateverTheReads_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("one message per read") << QStringLiteral("normal");
        QTest::newRow("two in one read, one over two reads") << QStringLiteral("joined");
    }
    void eventsArriveOnceAndInOrderWhateverTheReads()
    {
        QFETCH(QString, mode);
        BrowserRig rig(mode);
        QVERIFY(rig.startAndWait());
        SiblingSpeechLink link(rig.dir.filePath(QStringLiteral("none/edge-speech.sock")));
        link.setBrowser(rig.browser.get());
        QList<SpeechLinkEvent> events;
        connect(&link, &SpeechLink::event, this, [&](const SpeechLinkEvent &e) { events << e; });
        // No sibling: the request goes to the own browser.
        QVERIFY(link.send(speakRequest(QStringLiteral("r1"), {QStringLiteral("one two"), QStringLiteral("three")})));
        QTRY_COMPARE_WITH_TIMEOUT(events.size(), 6, 5000);
        using K = SpeechLinkEvent::Kind;
        const QList<std::tuple<K, int, int, bool>> expected{{K::Started, 0, 0, false}, {K::Word, 0, 0, false},
                                                            {K::Word, 0, 4, false},    {K::Ended, 0, 0, false},
                                                            {K::Word, 1, 0, true},     {K::Ended, 1, 0, true}};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(events.at(i).id, QStringLiteral("r1"));
            QCOMPARE(events.at(i).kind, std::get<0>(expected.at(i)));
            if (events.at(i).kind == K::Word) {
                QCOMPARE(events.at(i).chunk, std::get<1>(expected.at(i)));
                QCOMPARE(events.at(i).charIndex, std::get<2>(expected.at(i)));
            }
            if (events.at(i).kind == K::Ended)
                QCOMPARE(events.at(i).last, std::get<3>(expected.at(i)));
        }
        QTest::qWait(200);
        QCOMPARE(events.size(), 6); // each once
    }

    void repliesResolveTheirCall_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("answered");
        QTest::newRow("an error reply") << QStringLiteral("Test.errorReply") << false;
        QTest::newRow("a result that is no object") << QStringLiteral("Test.numberResult") << true;
    }
    void repliesResolveTheirCall()
    {
        QFETCH(QString, method);
        QFETCH(bool, answered);
        BrowserRig rig;
        QVERIFY(rig.startAndWait());
        const std::optional<QJsonObject> reply = QCoro::waitFor(rig.browser->call(method, {}));
        QCOMPARE(reply.has_value(), answered);
        if (reply)
            QVERIFY(reply->isEmpty());
    }

    void aCallWithoutReplyEndsAfterTenSeconds()
    {
        BrowserRig rig(QStringLiteral("silent"));
        std::optional<bool> started;
        QCoro::Task<void> starting = rig.browser->start().then([&](bool ok) { started = ok; });
        QTRY_COMPARE_WITH_TIMEOUT(rig.received().size(), 1, kBrowserStepMs);
        rig.clock.advance(EdgeBrowser::kCallTimeoutMs - 1);
        QCoreApplication::processEvents();
        QCOMPARE(rig.received().size(), 1); // still waiting for the first answer
        rig.clock.advance(1);
        // No answer: the page is asked for again after its pause.
        rig.clock.advance(EdgeBrowser::kPageRetryMs);
        QTRY_COMPARE_WITH_TIMEOUT(rig.received().size(), 2, kBrowserStepMs);
        QCOMPARE(rig.received().at(1).value(QStringLiteral("id")).toInt(), 2);
        QVERIFY(!started);
        // However long each call would wait, the launch ends at its bound:
        // the browser is asked to close, then signalled.
        rig.clock.advance(EdgeBrowser::kLaunchBoundMs - EdgeBrowser::kCallTimeoutMs - EdgeBrowser::kPageRetryMs);
        QTRY_VERIFY_WITH_TIMEOUT(started.has_value(), kBrowserStepMs);
        QVERIFY(!*started);
        QTRY_COMPARE_WITH_TIMEOUT(rig.received().last().value(QStringLiteral("method")).toString(),
                                  QStringLiteral("Browser.close"), kBrowserStepMs);
        QSignalSpy closed(rig.browser.get(), &EdgeBrowser::closed);
        rig.clock.advance(EdgeBrowser::kTerminateAfterMs);
        QVERIFY(closed.wait(5000));
        QCOMPARE(rig.browser->processId(), 0);
    }

    void aPageScriptThatThrewIsAFailedLaunch()
    {
        BrowserRig rig(QStringLiteral("exception"));
        QSignalSpy closed(rig.browser.get(), &EdgeBrowser::closed);
        QVERIFY(!rig.startAndWait());
        QVERIFY(!rig.browser->isReady());
        QTRY_COMPARE(rig.received().last().value(QStringLiteral("method")).toString(), QStringLiteral("Browser.close"));
        QTRY_COMPARE(closed.size(), 1); // it was asked to close, and did
        QCOMPARE(rig.browser->processId(), 0);
    }

    void noPageAfterFiftyAttemptsIsAFailedLaunch()
    {
        BrowserRig rig(QStringLiteral("no-page"));
        std::optional<bool> started;
        QCoro::Task<void> starting = rig.browser->start().then([&](bool ok) { started = ok; });
        const auto asked = [&rig] {
            int n = 0;
            for (const QJsonObject &m : rig.received())
                n += m.value(QStringLiteral("method")).toString() == QLatin1String("Target.getTargets");
            return n;
        };
        for (int attempt = 1; attempt <= EdgeBrowser::kPageAttempts; ++attempt) {
            QTRY_COMPARE_WITH_TIMEOUT(asked(), attempt, kBrowserStepMs);
            QTest::qWait(50); // its answer is read and the pause begins
            QVERIFY(!started);
            rig.clock.advance(EdgeBrowser::kPageRetryMs);
        }
        QTRY_VERIFY_WITH_TIMEOUT(started.has_value(), kBrowserStepMs);
        QVERIFY(!*started);
        QCOMPARE(asked(), EdgeBrowser::kPageAttempts);
        QTRY_COMPARE_WITH_TIMEOUT(rig.received().last().value(QStringLiteral("method")).toString(),
                                  QStringLiteral("Browser.close"), kBrowserStepMs);
    }

    void tenIdleMinutesCloseTheBrowser()
    {
        BrowserRig rig(QStringLiteral("stay"));
        QVERIFY(rig.startAndWait());
        QSignalSpy closed(rig.browser.get(), &EdgeBrowser::closed);
        rig.clock.advance(EdgeBrowser::kIdleMs - 1000);
        QVERIFY(rig.browser->send({{QStringLiteral("type"), QStringLiteral("pause")}})); // restarts the timer
        rig.clock.advance(EdgeBrowser::kIdleMs - 1);
        QCoreApplication::processEvents();
        QVERIFY(rig.browser->isReady());
        rig.clock.advance(1);
        QVERIFY(!rig.browser->isReady());
        QTRY_COMPARE(rig.received().last().value(QStringLiteral("method")).toString(), QStringLiteral("Browser.close"));
        // This browser ignores the request: SIGTERM ends it 2 s later.
        QVERIFY(!closed.wait(300));
        rig.clock.advance(EdgeBrowser::kTerminateAfterMs);
        QVERIFY(closed.wait(5000));
        QCOMPARE(closed.size(), 1);
        // The next start launches it again with the same profile folder.
        QVERIFY(rig.startAndWait());
        QCOMPARE(rig.spawns(), 2);
    }

    void aKilledBrowserEndsItsCallsAndClosesOnce()
    {
        BrowserRig rig;
        QVERIFY(rig.startAndWait());
        SiblingSpeechLink link(rig.dir.filePath(QStringLiteral("none/edge-speech.sock")));
        link.setBrowser(rig.browser.get());
        QList<SpeechLinkEvent> events;
        connect(&link, &SpeechLink::event, this, [&](const SpeechLinkEvent &e) { events << e; });
        QSignalSpy closed(rig.browser.get(), &EdgeBrowser::closed);
        std::optional<std::optional<QJsonObject>> answer;
        QCoro::Task<void> waiting = rig.browser->call(QStringLiteral("Test.neverAnswered"), {})
                                        .then([&](std::optional<QJsonObject> r) { answer = r; });
        ::kill(pid_t(rig.browser->processId()), SIGKILL);
        QVERIFY(closed.wait(5000));
        QTRY_VERIFY(answer.has_value());
        QVERIFY(!answer->has_value());
        QVERIFY(!rig.browser->isReady());
        QCOMPARE(rig.browser->processId(), 0);
        QTest::qWait(200);
        QCOMPARE(closed.size(), 1);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.at(0).kind, SpeechLinkEvent::Kind::Closed);
        QVERIFY(!link.send(speakRequest(QStringLiteral("r2"), {QStringLiteral("again")})));
    }

    // A browser that stopped reading: every write meets a pipe nobody reads.
    // It is a failed write, whatever SIGPIPE handler the process has (this
    // test runner has its own, which would end the run).
    void writesToABrowserThatStoppedReadingFail()
    {
        BrowserRig rig;
        QVERIFY(rig.startAndWait());
        QCoro::Task<std::optional<QJsonObject>> closing = rig.browser->call(QStringLiteral("Test.closeInput"), {});
        QTRY_VERIFY_WITH_TIMEOUT(rig.logLines().contains(QStringLiteral("input closed")), kBrowserStepMs);
        QVERIFY(!rig.browser->send({{QStringLiteral("type"), QStringLiteral("pause")}}));
        QVERIFY(!rig.browser->send(speakRequest(QStringLiteral("r1"), {QStringLiteral("still here")})));
        QVERIFY(rig.browser->processId() > 0);
    }

    void locatorOrder()
    {
        QTemporaryDir dir;
        const auto makeExecutable = [&](const QString &name) {
            QFile f(dir.filePath(name));
            f.open(QIODevice::WriteOnly);
            f.write("#!/bin/sh\n");
            f.close();
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            return f.fileName();
        };
        const QString given = makeExecutable(QStringLiteral("given"));
        const QString vendor = makeExecutable(QStringLiteral("vendor"));
        const QString onPath = makeExecutable(QStringLiteral("microsoft-edge"));
        const QStringList paths{dir.path()};
        QCOMPARE(edgelocator::executable(given, vendor, paths), std::optional(given));
        // A given path that does not run is not replaced by another browser.
        QCOMPARE(edgelocator::executable(dir.filePath(QStringLiteral("missing")), vendor, paths), std::nullopt);
        QCOMPARE(edgelocator::executable(QString(), vendor, paths), std::optional(vendor));
        QCOMPARE(edgelocator::executable(QString(), dir.filePath(QStringLiteral("nothing")), paths),
                 std::optional(onPath));
        QFile::remove(onPath);
        QCOMPARE(edgelocator::executable(QString(), dir.filePath(QStringLiteral("nothing")), paths), std::nullopt);
    }
};

VANTORIX_TEST(EdgeBrowserTest)
#include "tst_EdgeBrowser.moc"
