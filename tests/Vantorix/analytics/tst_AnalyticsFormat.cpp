// The analytics texts and figures: time saved, a day's summary, the share of
// an application, the average, the load errors; this computer's counters and
// the typing speed; the chart's geometry.

#include "analytics/AnalyticsFormat.h"
#include "analytics/WordsChartGeometry.h"
#include "analytics/core/AnalyticsSettings.h"
#include "analytics/core/LocalProductivity.h"

#include "support/TestRunner.h"

#include "api/APIError.h"
#include "platform/UserDefaults.h"

#include <QTest>
#include <cmath>
#include <limits>

class AnalyticsFormatTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formatTimeSaved_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("59.5 rounds up to a minute") << 59.5 << "1m 00s";
        QTest::newRow("59.4") << 59.4 << "59s";
        QTest::newRow("3599.6 rounds to an hour") << 3599.6 << "1h 0m";
        QTest::newRow("7199") << 7199.0 << "1h 59m";
        QTest::newRow("125") << 125.0 << "2m 05s";
        QTest::newRow("zero") << 0.0 << "0s";
        QTest::newRow("NaN") << std::nan("") << "0s";
        QTest::newRow("negative") << -5.0 << "0s";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "0s";
        QTest::newRow("huge is clamped") << 1e300 << "876000h 0m";
    }
    void formatTimeSaved()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(analyticsformat::formatTimeSaved(seconds), text);
    }

    void summariesAndShares()
    {
        const QLocale en(QLocale::English, QLocale::UnitedStates);
        QCOMPARE(analyticsformat::pointSummary({QDateTime(), 0, 0}, en), QStringLiteral("Nothing dictated"));
        QCOMPARE(analyticsformat::pointSummary({QDateTime(), 1, 1.5}, en), QStringLiteral("1 word \u00B7 2s saved"));
        QCOMPARE(analyticsformat::pointSummary({QDateTime(), 1234, 1851}, en),
                 QStringLiteral("1,234 words \u00B7 30m 51s saved"));
        QCOMPARE(analyticsformat::shareText(3, 1000, en), QStringLiteral("<1%"));
        QCOMPARE(analyticsformat::shareText(340, 1000, en), QStringLiteral("34%"));
        QCOMPARE(analyticsformat::shareText(5, 0, en), QStringLiteral("0%"));
        QCOMPARE(analyticsformat::averageWordsPerDay({{QDateTime(), 1, 0}, {QDateTime(), 0, 0}, {QDateTime(), 0, 0}}),
                 0);
        QCOMPARE(analyticsformat::averageWordsPerDay({{QDateTime(), 1, 0}, {QDateTime(), 2, 0}}), 2);
        QCOMPARE(analyticsformat::averageWordsPerDay({}), 0);
    }

    void loadErrors_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("401") << 401 << "Your session expired. Please reconnect your account.";
        QTest::newRow("403") << 403 << "Access denied. Please reconnect your account and try again.";
        QTest::newRow("signed out") << 0 << "Please sign in again to load your synced analytics.";
    }
    void loadErrors()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        const APIError error = status ? APIError::httpError(status) : APIError::authenticationRequired();
        QCOMPARE(analyticsformat::loadErrorMessage(std::make_exception_ptr(error)), text);
    }

    void testedTypingSpeed_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<qint64>("speed"); // 0: none
        QTest::newRow("number") << QVariant(62) << qint64(62);
        QTest::newRow("text 55") << QVariant(QStringLiteral("55")) << qint64(55);
        QTest::newRow("text -3") << QVariant(QStringLiteral("-3")) << qint64(0);
        QTest::newRow("zero") << QVariant(0) << qint64(0);
        QTest::newRow("text with a space") << QVariant(QStringLiteral(" 55")) << qint64(0);
        QTest::newRow("absent") << QVariant() << qint64(0);
    }
    void testedTypingSpeed()
    {
        QFETCH(QVariant, stored);
        QFETCH(qint64, speed);
        UserDefaults defaults;
        if (stored.isValid())
            defaults.set(analyticssettings::testedTypingWPM.name, stored);
        QCOMPARE(localproductivity::loadTestedTypingWPM(defaults).value_or(0), speed);
    }

    void timeSavedFollowsTheSpeed()
    {
        UserDefaults defaults;
        QCOMPARE(localproductivity::timeSaved(400, std::nullopt, defaults), 600.0);
        QCOMPARE(localproductivity::timeSaved(400, 80, defaults), 300.0);
        defaults.set(analyticssettings::testedTypingWPM.name, 80);
        QCOMPARE(localproductivity::timeSaved(400, std::nullopt, defaults), 300.0);
    }

    // Exactly N points ending today; only the stored days hold words; a key
    // that does not parse is ignored.
    void localPointsEndToday()
    {
        UserDefaults defaults;
        const QDateTime now(QDate(2026, 12, 18), QTime(10, 0));
        defaults.set(analyticssettings::dailyProductivityWords.name,
                     QVariantMap{{"2026-12-17", 12}, {"2026-12-10", 5}, {"17/12/2026", 99}, {"2026-12-16", "x"}});
        const QList<DailyProductivityPoint> points = localproductivity::localPoints(7, defaults, now);
        QCOMPARE(points.size(), 7);
        QCOMPARE(points.last().date.date(), QDate(2026, 12, 18));
        QCOMPARE(points.first().date.date(), QDate(2026, 12, 12));
        QCOMPARE(points.at(5).words, 12);
        QCOMPARE(points.at(5).timeSaved, 18.0);
        qint64 total = 0;
        for (const DailyProductivityPoint &p : points)
            total += p.words;
        QCOMPARE(total, 12);
        QVERIFY(localproductivity::localPoints(0, defaults, now).isEmpty());
    }

    void chartGeometry()
    {
        QList<DailyProductivityPoint> zero(5, DailyProductivityPoint{QDateTime(), 0, 0});
        QCOMPARE(wordschart::scaleTop(zero), 1);
        QCOMPARE(wordschart::scaleTop({}), 1);
        QCOMPARE(wordschart::barHeight(0, 1, 150), 2.0);
        QCOMPARE(wordschart::barHeight(50, 100, 150), 75.0);
        QCOMPARE(wordschart::labelledDays(31), (QList<int>{0, 7, 14, 21, 28}));
        QCOMPARE(wordschart::dayAt(300, 300, 30), 29); // the right edge: the last day
        QCOMPARE(wordschart::dayAt(0, 300, 30), 0);
        QCOMPARE(wordschart::dayAt(10, 300, 0), -1);
        QCOMPARE(wordschart::dayAt(301, 300, 30), -1);
    }
};

VANTORIX_TEST(AnalyticsFormatTest)
#include "tst_AnalyticsFormat.moc"
