// The time tracker on a hand-driven clock and a memory desktop: which stretches
// in front become sessions, what the pending file keeps across launches, and
// what turning recording off discards.

#include "analytics/core/AppTimeTracker.h"

#include "support/TestRunner.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/memory/MemoryFrontmostApplication.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct AppTimeTrackerRig {
    QTemporaryDir dir;
    ManualClock clock;
    MemoryFrontmostApplication apps;
    UserDefaults defaults;
    bool signedIn = true;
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
        tracker = std::make_unique<AppTimeTracker>(
            AppTimeTracker::Services{apps, defaults, clock, clock, [this] { return signedIn; }, file()});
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
