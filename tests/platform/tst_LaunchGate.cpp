#include "support/TestRunner.h"

#include "platform/LaunchGate.h"

#include <QStringList>
#include <QTest>

class LaunchGateTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Outside a launch the work runs at once; during one it waits, and runs
    // at the launch's end in the order it came, work it hands over itself
    // included; after the end it runs at once again.
    void workWaitsForTheLaunchsEnd()
    {
        QStringList ran;
        launchgate::afterLaunch([&] { ran << QStringLiteral("before"); });
        QCOMPARE(ran, QStringList{QStringLiteral("before")});

        launchgate::hold();
        launchgate::afterLaunch([&] { ran << QStringLiteral("keyring"); });
        launchgate::afterLaunch([&] {
            ran << QStringLiteral("accessibility");
            launchgate::afterLaunch([&] { ran << QStringLiteral("handed on"); });
        });
        QCOMPARE(ran, QStringList{QStringLiteral("before")});

        launchgate::release();
        QCOMPARE(ran,
                 (QStringList{QStringLiteral("before"), QStringLiteral("keyring"), QStringLiteral("accessibility"),
                              QStringLiteral("handed on")}));

        launchgate::afterLaunch([&] { ran << QStringLiteral("after"); });
        QCOMPARE(ran.last(), QStringLiteral("after"));
        launchgate::release(); // a second end runs nothing twice
        QCOMPARE(ran.size(), 5);
    }
};

VANTORIX_TEST(LaunchGateTest)
#include "tst_LaunchGate.moc"
