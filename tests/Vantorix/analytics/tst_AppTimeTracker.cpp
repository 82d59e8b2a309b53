// The time tracker on a hand-driven clock and a memory desktop: which stretches
// in front become sessions, what the pending file keeps across launches, and
// what turning recording off discards.

#include "analytics/core/AppTimeTracker.h"

#include "support/TestRunner.h"

#include <QDir>

#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/memory/MemoryFrontmostApplication.h"

#include <QFile>
#include <QJsonObject>
#include <QMap>
#include <QSignalSpy>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct AppTimeTrackerRig {
    QTemporaryDir dir;
    ManualClock clock;
    MemoryFrontmostApplication apps;
    UserDefaults defaults;
    bool signedIn = true;
    QString account = QStringLiteral("ada@example.com");
    std::optional<double> idle = 0.0;
    QMap<qint64, QString> titles; // by pid
    QMap<qint64, QString> sites; // by pid
    bool activationEvents = false;
    // The upload's bodies, and the answer of the last one (handed out by answer()).
    QList<QJsonObject> bodies;
    AppTimeTracker::UploadDone pendingAnswer;
    std::unique_ptr<AppTimeTracker> tracker;

    AppTimeTrackerRig()
    {
        apps.launch({11, QStringLiteral("Editor"), QStringLiteral("editor"), {}, 1});
        apps.launch({22, QStringLiteral(" Browser "), QStringLiteral("browser"), {}, 2});
        apps.setFrontmost(11);
    }
    QString file() const { return dir.filePath(QStringLiteral("TimeSessions.json")); }
    AppTimeTracker &make()
    {
        AppTimeTracker::Services services{apps, defaults, clock, clock, [this] { return signedIn; }, file()};
        services.account = [this] { return account; };
        services.idleSeconds = [this] { return idle; };
        services.windowTitle = [this](const RunningApplication &app) { return titles.value(app.pid); };
        services.readSite = [this](const RunningApplication &app, AppTimeTracker::SiteDone done) {
            done(sites.contains(app.pid) ? std::optional<QString>(sites.value(app.pid)) : std::nullopt);
        };
        services.upload = [this](const QByteArray &body, AppTimeTracker::UploadDone done) {
            bodies << QJsonDocument::fromJson(body).object();
            pendingAnswer = std::move(done);
        };
        services.activationEvents = [this] { return activationEvents; };
        services.timeZone = QStringLiteral("Europe/Lisbon");
        tracker = std::make_unique<AppTimeTracker>(std::move(services));
        return *tracker;
    }
    AppTimeTracker &started()
    {
        AppTimeTracker &t = make();
        t.start();
        if (!QTest::qWaitFor([&t] { return t.isLoaded(); }, 5000))
            qWarning("the pending file was not read");
        return t;
    }
    // Answers the upload in flight.
    void answer(bool recording, bool titlesOn)
    {
        QVERIFY(pendingAnswer);
        auto done = std::move(pendingAnswer);
        pendingAnswer = {};
        done({TimeUploadResponse{0, recording, titlesOn}, {}});
    }
    void fail()
    {
        QVERIFY(pendingAnswer);
        auto done = std::move(pendingAnswer);
        pendingAnswer = {};
        done({std::nullopt, QStringLiteral("Service unavailable")});
    }
    // A pending file of `count` sessions of one minute each, the last ending at `end`.
    void seed(int count, const QDateTime &end, const QString &owner = QStringLiteral("ada@example.com"))
    {
        QJsonArray array;
        for (int i = 0; i < count; ++i) {
            const QDateTime e = end.addSecs(-60 * (count - 1 - i));
            array << QJsonObject{{"app", QStringLiteral("App %1").arg(i)},
                                 {"start", e.addSecs(-60).toMSecsSinceEpoch() / 1000.0},
                                 {"end", e.toMSecsSinceEpoch() / 1000.0},
                                 {"account", owner}};
        }
        QFile f(file());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(array).toJson());
    }
    AppTimeTracker &recording()
    {
        defaults.setBool(QStringLiteral("timeAnalyticsEnabled"), true);
        return started();
    }
    void poll() { clock.advance(AppTimeTracker::kPollIntervalMs); }
    QJsonArray fileArray()
    {
        tracker->flush();
        QFile f(file());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).array();
    }
    QStringList names(const QList<TimeSession> &sessions) const
    {
        QStringList names;
        for (const TimeSession &s : sessions)
            names << QStringLiteral("%1 %2s").arg(s.app).arg(s.seconds());
        return names;
    }
};

} // namespace

class AppTimeTrackerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Recording follows the stored switch; a session is opened only for a
    // signed-in user and an application with a name.
    void recordsOnlyWhenOnAndSignedIn_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("open");
        QTest::newRow("on, signed in") << true << true << true;
        QTest::newRow("on, signed out") << true << false << false;
        QTest::newRow("off") << false << true << false;
    }
    void recordsOnlyWhenOnAndSignedIn()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, signedIn);
        QFETCH(bool, open);
        AppTimeTrackerRig rig;
        rig.signedIn = signedIn;
        rig.defaults.setBool(QStringLiteral("timeAnalyticsEnabled"), enabled);
        AppTimeTracker &t = rig.started();
        QCOMPARE(t.isRecording(), enabled);
        QCOMPARE(t.current().has_value(), open);
        if (open)
            QCOMPARE(t.current()->app, QStringLiteral("Editor"));
        // Signing in later: the next poll opens the first session.
        rig.signedIn = true;
        rig.clock.advance(AppTimeTracker::kPollIntervalMs);
        QCOMPARE(t.current().has_value(), enabled);
    }

    // The poll notices another application in front; a session under 3 s is dropped.
    void sessionsFollowTheApplicationInFront()
    {
        AppTimeTrackerRig rig;
        rig.defaults.setBool(QStringLiteral("timeAnalyticsEnabled"), true);
        AppTimeTracker &t = rig.started();
        rig.clock.advance(AppTimeTracker::kPollIntervalMs); // still the editor
        QVERIFY(t.pending().isEmpty());
        rig.apps.setFrontmost(22);
        rig.clock.advance(AppTimeTracker::kPollIntervalMs);
        QCOMPARE(rig.names(t.pending()), QStringList{"Editor 30s"});
        QCOMPARE(t.current()->app, QStringLiteral("Browser")); // trimmed

        // Closing at termination: 2.999 s is not kept, 3 s is; never before its start.
        const QDateTime start = t.current()->start;
        t.closeCurrentSession(start.addMSecs(2999));
        QCOMPARE(t.pending().size(), 1);
        rig.clock.advance(AppTimeTracker::kPollIntervalMs); // the browser again
        const QDateTime next = t.current()->start;
        t.closeCurrentSession(next.addSecs(-60));
        QCOMPARE(t.pending().size(), 1);
        rig.clock.advance(AppTimeTracker::kPollIntervalMs);
        t.closeCurrentSession(t.current()->start.addSecs(3));
        QCOMPARE(rig.names(t.pending()), (QStringList{"Editor 30s", "Browser 3s"}));
    }

    // The idle rule: 1800 s for a call or meeting named by the application or
    // its site, 300 s otherwise (the title takes no part); the session ends at
    // the last input.
    void idleEndsTheSessionAtTheLastInput_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("title");
        QTest::addColumn<double>("idle");
        QTest::addColumn<bool>("away");
        QTest::newRow("editor, 300 s") << "Editor"
                                       << ""
                                       << "" << 300.0 << true;
        QTest::newRow("editor, 299 s") << "Editor"
                                       << ""
                                       << "" << 299.0 << false;
        QTest::newRow("call application, 1200 s") << "zoom"
                                                  << ""
                                                  << "" << 1200.0 << false;
        QTest::newRow("call application, 1800 s") << "Zoom"
                                                  << ""
                                                  << "" << 1800.0 << true;
        QTest::newRow("meeting site, 1200 s") << "Browser"
                                              << "meet.example.com"
                                              << "" << 1200.0 << false;
        QTest::newRow("title word, 1200 s") << "Editor"
                                            << ""
                                            << "zoom call notes" << 1200.0 << true;
    }
    void idleEndsTheSessionAtTheLastInput()
    {
        QFETCH(QString, name);
        QFETCH(QString, site);
        QFETCH(QString, title);
        QFETCH(double, idle);
        QFETCH(bool, away);
        AppTimeTrackerRig rig;
        rig.apps.launch({33, name, name.toLower(), {}, 3});
        rig.apps.setFrontmost(33);
        if (!site.isEmpty())
            rig.sites[33] = site;
        if (!title.isEmpty()) {
            rig.titles[33] = title;
            rig.defaults.setBool(QStringLiteral("timeAnalyticsTitles"), true);
        }
        AppTimeTracker &t = rig.recording();
        QVERIFY(t.current());
        rig.clock.advance(133 * AppTimeTracker::kPollIntervalMs); // working all along
        QVERIFY(t.pending().isEmpty());
        rig.idle = idle;
        rig.poll();
        QCOMPARE(t.isAway(), away);
        QCOMPARE(t.current().has_value(), !away);
        if (away) {
            QCOMPARE(t.pending().size(), 1);
            QCOMPARE(t.pending().first().end, rig.clock.now().addMSecs(-qint64(idle * 1000)));
            QCOMPARE(t.pending().first().site, site.isEmpty() ? std::nullopt : std::optional<QString>(site));
        }
    }

    // A session opened while the user is idle ends at its own start and is
    // dropped; after idle away the first poll under 15 s opens one at that poll.
    void idleAwayAndBack()
    {
        AppTimeTrackerRig rig;
        rig.idle = 290;
        AppTimeTracker &t = rig.recording();
        QVERIFY(t.current());
        rig.idle = 305;
        rig.poll();
        QVERIFY(t.isAway());
        QVERIFY(t.pending().isEmpty());
        rig.idle = 20;
        rig.poll();
        QVERIFY(t.isAway());
        rig.idle = 14;
        rig.poll();
        QVERIFY(!t.isAway());
        QVERIFY(t.current());
        QCOMPARE(t.current()->start, rig.clock.now());
        // Sleep during idle away: waking resumes at once.
        rig.idle = 400;
        rig.poll();
        QVERIFY(t.isAway());
        t.enterAway();
        t.resumeIfAway();
        QVERIFY(!t.isAway());
        QVERIFY(t.current());
    }

    // A lock ends the session at once; waking while locked stays away (no
    // input ends it either); unlocking resumes.
    void lockHoldsTheTrackerAway()
    {
        AppTimeTrackerRig rig;
        AppTimeTracker &t = rig.recording();
        rig.clock.advance(40 * 1000);
        t.screenLocked();
        QCOMPARE(rig.names(t.pending()), QStringList{"Editor 40s"});
        QVERIFY(!t.current());
        t.resumeIfAway(); // the display wakes, still locked
        rig.idle = 0;
        rig.poll();
        QVERIFY(t.isAway());
        QVERIFY(!t.current());
        t.screenUnlocked();
        QVERIFY(!t.isAway());
        QCOMPARE(t.current()->start, rig.clock.now());
    }

    // Turning titles on while recording ends the open session at once; with
    // titles off a new title splits nothing. A title keeps 160 characters.
    void titlesFollowTheSwitch()
    {
        AppTimeTrackerRig rig;
        rig.titles[11] = QStringLiteral("Notes – draft");
        AppTimeTracker &t = rig.recording();
        QCOMPARE(t.current()->title, std::nullopt);
        rig.poll();
        rig.titles[11] = QStringLiteral("Notes – final");
        rig.poll();
        QVERIFY(t.pending().isEmpty());
        rig.clock.advance(5000);
        t.apply(true, true);
        QCOMPARE(rig.names(t.pending()), QStringList{"Editor 35s"});
        QCOMPARE(t.pending().first().title, std::nullopt);
        QCOMPARE(t.current()->title, QStringLiteral("Notes – final"));
        rig.titles[11] = QStringLiteral("  Report\n");
        rig.poll();
        QCOMPARE(t.pending().last().title, QStringLiteral("Notes – final"));
        QCOMPARE(t.current()->title, QStringLiteral("Report"));
        // 200 letters with a combining accent each: 160 of them are kept whole.
        rig.titles[11] = QString(QStringLiteral("e\u0301")).repeated(200);
        rig.poll();
        QCOMPARE(t.current()->title, QString(QStringLiteral("e\u0301")).repeated(160));
    }

    // A browser's site is read for the session and a change splits it at the next poll.
    void siteChangeSplitsAtThePoll()
    {
        AppTimeTrackerRig rig;
        rig.apps.setFrontmost(22);
        rig.sites[22] = QStringLiteral("example.com");
        AppTimeTracker &t = rig.recording();
        QCOMPARE(t.current()->app, QStringLiteral("Browser"));
        QCOMPARE(t.current()->site, QStringLiteral("example.com"));
        rig.poll(); // " Browser " in front is the open "Browser": no split
        QVERIFY(t.pending().isEmpty());
        rig.sites[22] = QStringLiteral("other.org");
        QCOMPARE(t.current()->site, QStringLiteral("example.com"));
        rig.poll();
        QCOMPARE(rig.names(t.pending()), QStringList{"Browser 30s"});
        QCOMPARE(t.pending().first().site, QStringLiteral("example.com"));
        QCOMPARE(t.current()->site, QStringLiteral("other.org"));
    }

    // Where the desktop announces the active window, the switch splits at
    // once, a return within 2.9 s leaves nothing, and the poll leaves the
    // application alone; a locker in front opens nothing.
    void activationSplitsAtTheSwitch()
    {
        AppTimeTrackerRig rig;
        rig.activationEvents = true;
        AppTimeTracker &t = rig.recording();
        rig.clock.advance(10000);
        rig.apps.setFrontmost(22);
        t.handleActivation(rig.apps.frontmost());
        QCOMPARE(rig.names(t.pending()), QStringList{"Editor 10s"});
        rig.clock.advance(2900);
        rig.apps.setFrontmost(11);
        t.handleActivation(rig.apps.frontmost());
        QCOMPARE(t.pending().size(), 1);
        QCOMPARE(t.current()->app, QStringLiteral("Editor"));
        rig.apps.setFrontmost(22);
        rig.poll();
        QCOMPARE(t.current()->app, QStringLiteral("Editor"));
        rig.apps.launch({44, QStringLiteral("i3lock"), QStringLiteral("i3lock"), {}, 4});
        rig.apps.setFrontmost(44);
        t.handleActivation(rig.apps.frontmost());
        QVERIFY(!t.current());
        QCOMPARE(t.pending().size(), 2);
    }

    // The wall clock set forward or back while a session is open: the session
    // ends at the next look with the time it really lasted, the next one
    // starts on the new time, and closing at the end of the run counts the
    // time that passed, not the clock's move.
    void aWallClockJumpEndsTheSessionAtTheJump_data()
    {
        QTest::addColumn<qint64>("jumpSeconds");
        QTest::newRow("five days forward") << qint64(5 * 86400);
        QTest::newRow("an hour back") << qint64(-3600);
    }
    void aWallClockJumpEndsTheSessionAtTheJump()
    {
        QFETCH(qint64, jumpSeconds);
        AppTimeTrackerRig rig;
        rig.activationEvents = true;
        AppTimeTracker &t = rig.recording();
        const QDateTime opened = t.current()->start;
        rig.clock.advance(10000);
        rig.clock.setNow(rig.clock.now().addSecs(jumpSeconds));
        rig.clock.advance(5000); // the poll
        QCOMPARE(rig.names(t.pending()), QStringList{"Editor 15s"});
        QCOMPARE(t.pending().first().start, opened);
        QCOMPARE(t.current()->start, opened.addSecs(15 + jumpSeconds));

        rig.clock.advance(7000);
        rig.apps.setFrontmost(22);
        t.handleActivation(rig.apps.frontmost());
        QCOMPARE(rig.names(t.pending()), (QStringList{"Editor 15s", "Editor 7s"}));

        rig.clock.advance(4000);
        rig.clock.setNow(rig.clock.now().addSecs(jumpSeconds));
        t.closeCurrentSession(); // the end of the run, before the next poll
        QCOMPARE(rig.names(t.pending()), (QStringList{"Editor 15s", "Editor 7s", "Browser 4s"}));
    }

    // The oldest 1000 go first, without the open session; the rest follow
    // with the open session's copy. Dates in milliseconds and UTC, the zone named.
    void uploadSendsTheOldestThousandThenTheRest()
    {
        AppTimeTrackerRig rig;
        rig.seed(1500, rig.clock.now().addSecs(-3600));
        AppTimeTracker &t = rig.recording();
        rig.poll();
        QCOMPARE(rig.bodies.size(), 1);
        const QJsonObject first = rig.bodies.first();
        QCOMPARE(first.value("tz").toString(), QStringLiteral("Europe/Lisbon"));
        const QJsonArray sent = first.value("sessions").toArray();
        QCOMPARE(sent.size(), 1000);
        QCOMPARE(sent.first().toObject().value("app").toString(), QStringLiteral("App 0"));
        QCOMPARE(sent.last().toObject().value("app").toString(), QStringLiteral("App 999"));
        QVERIFY(!sent.first().toObject().contains("account"));
        const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"));
        QVERIFY(iso.match(sent.first().toObject().value("start").toString()).hasMatch());
        rig.poll(); // in flight: no second request
        QCOMPARE(rig.bodies.size(), 1);
        rig.answer(true, false);
        QCOMPARE(t.pending().size(), 500);
        rig.poll();
        QCOMPARE(rig.bodies.size(), 2);
        const QJsonArray rest = rig.bodies.last().value("sessions").toArray();
        QCOMPARE(rest.size(), 501);
        QCOMPARE(rest.last().toObject().value("app").toString(), QStringLiteral("Editor"));
        rig.answer(true, false);
        QVERIFY(t.pending().isEmpty());
        QVERIFY(t.current()); // still open
        QVERIFY(rig.fileArray().isEmpty());
    }

    // 299 sessions wait for half an hour; the 300th sends at that poll. A
    // failure is retried 1800 s later while fewer than 300 wait.
    void uploadTrigger()
    {
        AppTimeTrackerRig rig;
        rig.seed(299, rig.clock.now().addSecs(-3600));
        AppTimeTracker &t = rig.recording();
        rig.clock.advance(10 * 60 * 1000);
        QVERIFY(rig.bodies.isEmpty());
        rig.apps.setFrontmost(22);
        rig.poll();
        QCOMPARE(t.pending().size(), 300);
        QCOMPARE(rig.bodies.size(), 1);
        rig.answer(true, false);

        rig.apps.setFrontmost(11);
        rig.poll();
        QCOMPARE(t.pending().size(), 1);
        rig.clock.advance(1800 * 1000 - 2 * AppTimeTracker::kPollIntervalMs);
        QCOMPARE(rig.bodies.size(), 1);
        rig.poll();
        QCOMPARE(rig.bodies.size(), 2);
        rig.fail();
        QCOMPARE(t.pending().size(), 1);
        rig.clock.advance(1800 * 1000 - AppTimeTracker::kPollIntervalMs);
        QCOMPARE(rig.bodies.size(), 2);
        rig.poll();
        QCOMPARE(rig.bodies.size(), 3);
    }

    // A session that ended 8 days ago is never sent and leaves the file.
    void weekOldSessionsAreDropped()
    {
        AppTimeTrackerRig rig;
        rig.seed(1, rig.clock.now().addDays(-8));
        AppTimeTracker &t = rig.recording();
        QCOMPARE(t.pending().size(), 1);
        rig.clock.advance(1800 * 1000);
        QCOMPARE(rig.bodies.size(), 1);
        const QJsonArray sent = rig.bodies.first().value("sessions").toArray();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().toObject().value("app").toString(), QStringLiteral("Editor")); // the open copy
        rig.answer(true, false);
        QVERIFY(t.pending().isEmpty());
        t.flush();
        QVERIFY(!QFile::exists(rig.file()));
    }

    // An answer with recording off stops tracking, discards everything and
    // deletes the file; the upload is still announced.
    void recordingOffInTheAnswerDiscardsEverything()
    {
        AppTimeTrackerRig rig;
        rig.seed(300, rig.clock.now().addSecs(-3600));
        AppTimeTracker &t = rig.recording();
        QSignalSpy uploaded(&t, &AppTimeTracker::didUpload);
        rig.poll();
        rig.apps.setFrontmost(22);
        rig.poll(); // closed while the request is out
        rig.answer(false, false);
        QCOMPARE(uploaded.size(), 1);
        QVERIFY(!t.isRecording());
        QVERIFY(!t.current());
        QVERIFY(t.pending().isEmpty());
        t.flush();
        QVERIFY(!QFile::exists(rig.file()));
        QCOMPARE(rig.defaults.boolValue(QStringLiteral("timeAnalyticsEnabled")), false);
    }

    // Sessions recorded under another account never go out under this one.
    void sessionsOfAnotherAccountAreNotSent()
    {
        AppTimeTrackerRig rig;
        rig.seed(300, rig.clock.now().addSecs(-3600), QStringLiteral("eve@example.com"));
        AppTimeTracker &t = rig.recording();
        rig.poll();
        QCOMPARE(rig.bodies.size(), 1);
        const QJsonArray sent = rig.bodies.first().value("sessions").toArray();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().toObject().value("app").toString(), QStringLiteral("Editor"));
        QVERIFY(t.pending().isEmpty());
    }

    // The answer removes the sessions it carried, not as many from the front:
    // the cap may have trimmed the front meanwhile.
    void answerRemovesWhatWasSent()
    {
        AppTimeTrackerRig rig;
        rig.seed(5000, rig.clock.now().addSecs(-36000));
        AppTimeTracker &t = rig.recording();
        rig.poll();
        QCOMPARE(rig.bodies.size(), 1);
        for (qint64 pid : {22, 11, 22}) {
            rig.apps.setFrontmost(pid);
            rig.poll();
        }
        QCOMPARE(t.pending().size(), AppTimeTracker::kPendingCap);
        QCOMPARE(t.pending().first().app, QStringLiteral("App 3")); // the 5001st dropped the oldest
        rig.answer(true, false);
        const QList<TimeSession> left = t.pending();
        QCOMPARE(left.size(), 4003);
        QCOMPARE(left.first().app, QStringLiteral("App 1000"));
        QCOMPARE(left.last().app, QStringLiteral("Editor"));
        QCOMPARE(rig.fileArray().size(), 4003);
    }

    // Deleting the time data empties the unsent sessions and the file, so
    // nothing of it is sent again.
    void deletedDataIsNotSentAgain()
    {
        AppTimeTrackerRig rig;
        rig.seed(20, rig.clock.now().addSecs(-3600));
        AppTimeTracker &t = rig.recording();
        t.discardPending();
        t.flush();
        QVERIFY(!QFile::exists(rig.file()));
        rig.clock.advance(1800 * 1000);
        QCOMPARE(rig.bodies.size(), 1);
        QCOMPARE(rig.bodies.first().value("sessions").toArray().size(), 1); // the open session only
    }

    // A sessions file that does not decode (one session of 5,000 damaged, or
    // not JSON at all) is set aside whole, never overwritten by the next save.
    void aDamagedSessionsFileIsSetAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray many = "[";
        for (int i = 0; i < 5000; ++i)
            many += "{\"app\":\"Editor\",\"start\":1,\"end\":9},";
        many += "{\"app\":\"Broken\",\"start\":\"x\",\"end\":9}]";
        QTest::newRow("one session of 5,000 damaged") << many;
        QTest::newRow("cut short") << QByteArray("[{\"app\":\"Editor\",\"start\":1,\"en");
    }
    void aDamagedSessionsFileIsSetAside()
    {
        QFETCH(QByteArray, bytes);
        AppTimeTrackerRig rig;
        rig.defaults.setBool(QStringLiteral("timeAnalyticsEnabled"), true);
        QFile f(rig.file());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral(
                                 "\\[AppTimeTracker\\] The unsent sessions could not be read .*set aside as "
                                 ".*TimeSessions\\.json\\.damaged-")));
        AppTimeTracker &t = rig.started();
        QVERIFY(t.pending().isEmpty());
        const QStringList aside =
            QDir(rig.dir.path()).entryList({QStringLiteral("TimeSessions.json.damaged-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QFile kept(rig.dir.filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes);
        // New sessions go to a new file; the damaged one stays as it was.
        rig.apps.setFrontmost(22);
        rig.clock.advance(AppTimeTracker::kPollIntervalMs);
        t.closeCurrentSession(rig.clock.now().addSecs(5));
        t.savePending();
        t.flush();
        QVERIFY(QFile::exists(rig.file()));
        kept.seek(0);
        QCOMPARE(kept.readAll(), bytes);
    }

    // The pending list survives in its file; a file that does not decode is
    // dropped; turning recording off discards the sessions and the file.
    void pendingFileAcrossLaunches()
    {
        AppTimeTrackerRig rig;
        rig.defaults.setBool(QStringLiteral("timeAnalyticsEnabled"), true);
        {
            AppTimeTracker &t = rig.started();
            rig.apps.setFrontmost(22);
            rig.clock.advance(AppTimeTracker::kPollIntervalMs);
            t.closeCurrentSession(rig.clock.now().addSecs(5));
            t.savePending();
            t.flush();
        }
        QFile f(rig.file());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonArray stored = QJsonDocument::fromJson(f.readAll()).array();
        f.close();
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.at(0).toObject().value("app").toString(), QStringLiteral("Editor"));
        QVERIFY(!stored.at(0).toObject().contains("site"));
        QCOMPARE(QFile::permissions(rig.file()) & 0x0077, QFile::Permissions());

        // The next launch: the file's sessions come before the new ones.
        AppTimeTracker &again = rig.started();
        QCOMPARE(rig.names(again.pending()), (QStringList{"Editor 15s", "Browser 5s"}));
        again.apply(false, false);
        again.flush();
        QVERIFY(again.pending().isEmpty());
        QVERIFY(!QFile::exists(rig.file()));

        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"([{"app":"Editor","start":1,"end":9},{"app":"Broken","start":"x","end":9}])");
        f.close();
        QVERIFY(rig.started().pending().isEmpty());
    }
};

VANTORIX_TEST(AppTimeTrackerTest)
#include "tst_AppTimeTracker.moc"
