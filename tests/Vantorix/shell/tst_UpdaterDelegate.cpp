// Install when idle: the busy and idle answers the updater delegate gets, on a
// hand-driven clock, and the feed address it accepts.

#include "shell/UpdaterDelegate.h"

#include "support/TestRunner.h"

#include "platform/Platform.h"

#include <QTest>

class UpdaterDelegateTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each letter is the answer at one check: B busy, I idle. The install runs
    // after two idle answers in a row; the expected times are the checks'.
    void installsAfterTwoIdleAnswers_data()
    {
        QTest::addColumn<QString>("answers");
        QTest::addColumn<qint64>("installedAtMs");
        QTest::newRow("idle at once: installed 3 s later") << "II" << 3000LL;
        QTest::newRow("dictating, then idle") << "BBII" << 33000LL;
        QTest::newRow("busy, idle, busy, idle, idle") << "BIBII" << 36000LL;
    }
    void installsAfterTwoIdleAnswers()
    {
        QFETCH(QString, answers);
        QFETCH(qint64, installedAtMs);
        platform::MemoryServices services;
        ManualClock &clock = services.clock();
        UpdaterDelegate delegate(clock, clock);
        int asked = 0;
        delegate.isBusy = [&] { return answers.at(std::min<int>(asked++, answers.size() - 1)) == QLatin1Char('B'); };
        const qint64 start = clock.monotonicMs();
        std::optional<qint64> installedAt;
        delegate.holdInstall([&] { installedAt = clock.monotonicMs() - start; });
        clock.advance(120000);
        QCOMPARE(installedAt, std::optional<qint64>(installedAtMs));
        QCOMPARE(asked, answers.size());
        QVERIFY(!delegate.hasPendingInstall());
        QVERIFY(!delegate.hasIdleCheckScheduled());
        QVERIFY(!delegate.waitingSince());
    }

    // After six hours only a recording holds the update back; at exactly six
    // hours being busy still does.
    void sixHoursRelaxToRecordingOnly_data()
    {
        QTest::addColumn<qint64>("waitedSeconds");
        QTest::addColumn<bool>("installs");
        QTest::newRow("21600 s: busy still holds") << 21600LL << false;
        QTest::newRow("21601 s: only recording holds") << 21601LL << true;
    }
    void sixHoursRelaxToRecordingOnly()
    {
        QFETCH(qint64, waitedSeconds);
        QFETCH(bool, installs);
        platform::MemoryServices services;
        ManualClock &clock = services.clock();
        UpdaterDelegate delegate(clock, clock);
        delegate.isBusy = [] { return true; }; // frontmost all the time
        delegate.isRecording = [] { return false; };
        bool installed = false;
        delegate.holdInstall([&] { installed = true; });
        const QDateTime began = *delegate.waitingSince();
        // The checks keep coming every 15 s; jump to the moment of interest.
        clock.setNow(began.addSecs(waitedSeconds));
        delegate.checkIdle(clock.now());
        clock.setNow(began.addSecs(waitedSeconds).addMSecs(3000));
        delegate.checkIdle(clock.now());
        QCOMPARE(installed, installs);
    }

    void recordingHoldsEvenAfterSixHours()
    {
        platform::MemoryServices services;
        ManualClock &clock = services.clock();
        UpdaterDelegate delegate(clock, clock);
        delegate.isRecording = [] { return true; };
        bool installed = false;
        delegate.holdInstall([&] { installed = true; });
        clock.setNow(delegate.waitingSince()->addSecs(30000));
        delegate.checkIdle(clock.now());
        clock.advance(3000);
        QVERIFY(!installed);
        QVERIFY(delegate.hasIdleCheckScheduled());
    }

    // A second hand-over replaces the closure but keeps when the wait began,
    // and one timer at most is pending.
    void secondHandOverKeepsTheWait()
    {
        platform::MemoryServices services;
        ManualClock &clock = services.clock();
        UpdaterDelegate delegate(clock, clock);
        delegate.isBusy = [] { return true; };
        QString ran;
        delegate.holdInstall([&] { ran = QStringLiteral("first"); });
        const QDateTime began = *delegate.waitingSince();
        clock.advance(20000);
        delegate.holdInstall([&] { ran = QStringLiteral("second"); });
        QCOMPARE(*delegate.waitingSince(), began);
        QCOMPARE(clock.pendingTimers(), 1);
        delegate.isBusy = [] { return false; };
        clock.advance(20000);
        QCOMPARE(ran, QStringLiteral("second"));
    }

    void feedAddress_data()
    {
        QTest::addColumn<QVariant>("info");
        QTest::addColumn<QString>("expected");
        const QString builtIn = QStringLiteral("https://vantorix.app/vantorix/appcast.xml");
        QTest::newRow("missing") << QVariant() << builtIn;
        QTest::newRow("a number") << QVariant(42) << builtIn;
        QTest::newRow("empty string") << QVariant(QString()) << builtIn;
        QTest::newRow("not a URL") << QVariant(QStringLiteral("::not a url::")) << builtIn;
        QTest::newRow("https elsewhere") << QVariant(QStringLiteral("https://updates.example.com/feed.xml"))
                                         << QStringLiteral("https://updates.example.com/feed.xml");
        QTest::newRow("http to loopback") << QVariant(QStringLiteral("http://127.0.0.1:8080/vantorix/appcast.xml"))
                                          << QStringLiteral("http://127.0.0.1:8080/vantorix/appcast.xml");
        QTest::newRow("http to another host")
            << QVariant(QStringLiteral("http://updates.example.com/feed.xml")) << builtIn;
        QTest::newRow("file URL") << QVariant(QStringLiteral("file:///tmp/feed.xml")) << builtIn;
        QTest::newRow("credentials in the URL")
            << QVariant(QStringLiteral("https://u:p@example.com/feed.xml")) << builtIn;
    }
    void feedAddress()
    {
        QFETCH(QVariant, info);
        QFETCH(QString, expected);
        const QUrl builtIn(QStringLiteral("https://vantorix.app/vantorix/appcast.xml"));
        QCOMPARE(UpdaterDelegate::productionFeedURL(info, builtIn).toString(), expected);
    }
};

VANTORIX_TEST(UpdaterDelegateTest)
#include "tst_UpdaterDelegate.moc"
