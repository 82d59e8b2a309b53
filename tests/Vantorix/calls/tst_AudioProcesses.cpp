#include "support/TestRunner.h"

#include "calls/AudioProcesses.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTest>

using audioprocesses::Target;

namespace {

// A process table: pid -> parent.
audioprocesses::ParentLookup chain(const QHash<qint64, qint64> &parents)
{
    return [parents](qint64 pid) -> std::optional<qint64> {
        if (!parents.contains(pid) || parents.value(pid) < 2)
            return std::nullopt;
        return parents.value(pid);
    };
}

// 100 <- 101 <- … <- 100+n: process 100+n has the target (100) as its n-th ancestor.
QHash<qint64, qint64> line(int n)
{
    QHash<qint64, qint64> parents;
    for (int i = 1; i <= n; ++i)
        parents.insert(100 + i, 100 + i - 1);
    parents.insert(100, 1);
    return parents;
}

} // namespace

class AudioProcessesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matching_data()
    {
        QTest::addColumn<qint64>("pid");
        QTest::addColumn<QString>("identity");
        QTest::addColumn<qint64>("targetPid");
        QTest::addColumn<QString>("targetIdentity");
        QTest::addColumn<int>("ancestors"); // the process is 100 + ancestors below the target 100
        QTest::addColumn<bool>("matches");
        QTest::newRow("same pid, other identity") << qint64(7) << "x" << qint64(7) << "y" << 0 << true;
        QTest::newRow("identity, other case") << qint64(5) << "x.y.app" << qint64(9) << "x.Y.App" << 0 << true;
        QTest::newRow("dotted child") << qint64(5) << "X.Y.APP.Renderer" << qint64(9) << "x.Y.App" << 0 << true;
        QTest::newRow("longer name is no child") << qint64(5) << "x.y.apple" << qint64(9) << "x.Y.App" << 0 << false;
        QTest::newRow("empty target identity") << qint64(5) << "" << qint64(9) << "" << 0 << false;
        QTest::newRow("eighth ancestor") << qint64(108) << "helper" << qint64(100) << "" << 8 << true;
        QTest::newRow("ninth ancestor") << qint64(109) << "helper" << qint64(100) << "" << 9 << false;
        QTest::newRow("parent") << qint64(101) << "helper" << qint64(100) << "" << 1 << true;
    }
    void matching()
    {
        QFETCH(qint64, pid);
        QFETCH(QString, identity);
        QFETCH(qint64, targetPid);
        QFETCH(QString, targetIdentity);
        QFETCH(int, ancestors);
        QFETCH(bool, matches);
        QCOMPARE(
            audioprocesses::processMatches(pid, identity, Target{targetPid, targetIdentity}, chain(line(ancestors))),
            matches);
    }

    // A program's name on Linux stands for the identity the platform table knows.
    void knownNamesMapToOneIdentity_data()
    {
        QTest::addColumn<QString>("linux");
        QTest::addColumn<QString>("identity");
        QTest::newRow("program name") << "zoom"
                                      << "us.zoom.xos";
        QTest::newRow("desktop id") << "com.microsoft.Teams"
                                    << "com.microsoft.teams2";
        QTest::newRow("unknown stays") << "firefox-esr"
                                       << "firefox-esr";
    }
    void knownNamesMapToOneIdentity()
    {
        QFETCH(QString, linux);
        QFETCH(QString, identity);
        QCOMPARE(audioprocesses::knownIdentity(linux), identity);
    }

    void microphoneUsersLeaveThisProgramOut()
    {
        const qint64 own = 500;
        QList<CallAudio::Process> list{
            {own, QStringLiteral("vantorix"), true, false, {}},
            {600, QStringLiteral("zoom"), true, true, {3}},
            {700, QStringLiteral("player"), false, true, {4}},
            {600, QStringLiteral("zoom"), true, false, {}},
        };
        const auto apps = audioprocesses::applicationsUsingMicrophone(list, own);
        QCOMPARE(apps, (QList<Target>{Target{600, QStringLiteral("us.zoom.xos")}}));
        QVERIFY(audioprocesses::applicationsUsingMicrophone({list[0], list[2]}, own).isEmpty());
    }

    void noTargetSelectsNothing()
    {
        const QList<CallAudio::Process> list{{5, QStringLiteral("zoom"), false, true, {1}}};
        QVERIFY(audioprocesses::matchingProcesses(list, std::nullopt, {}).isEmpty());
        QCOMPARE(audioprocesses::matchingProcesses(list, Target{99, QStringLiteral("us.zoom.xos")}, {}).size(), 1);
    }

    // The real parent lookup reads /proc: this test's parent is its runner.
    void procParentReadsTheKernel()
    {
        const qint64 self = QCoreApplication::applicationPid();
        const auto parent = audioprocesses::procParent(self);
        QVERIFY(parent);
        QVERIFY(*parent >= 2);
        QVERIFY(!audioprocesses::procParent(1)); // init's parent is 0
        QVERIFY(!audioprocesses::procParent(-3));
    }

    // The program's file name, as the desktop entries name a program; a
    // process that is gone or not there has none.
    void programNameIsTheProgramFile()
    {
        QCOMPARE(audioprocesses::programName(QCoreApplication::applicationPid()),
                 QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        QProcess sleeper;
        sleeper.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(sleeper.waitForStarted());
        QCOMPARE(audioprocesses::programName(sleeper.processId()), QStringLiteral("sleep"));
        const qint64 gone = sleeper.processId();
        sleeper.kill();
        QVERIFY(sleeper.waitForFinished());
        QCOMPARE(audioprocesses::programName(gone), QString());
        QCOMPARE(audioprocesses::programName(0), QString());
        QCOMPARE(audioprocesses::programName(-7), QString());
    }
};

VANTORIX_TEST(AudioProcessesTest)
#include "tst_AudioProcesses.moc"
