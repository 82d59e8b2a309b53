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

    // Some words never read as none a day.
    void averageTexts_data()
    {
        QTest::addColumn<QList<qint64>>("words");
        QTest::addColumn<QString>("text");
        QList<qint64> month(30, 0);
        month[29] = 8;
        QTest::newRow("8 words in 30 days") << month << "<1 a day";
        QTest::newRow("nothing dictated") << QList<qint64>(30, 0) << "0 a day";
        QTest::newRow("no days") << QList<qint64>{} << "0 a day";
        QTest::newRow("half a word rounds up") << QList<qint64>{1, 0} << "1 a day";
        QTest::newRow("grouped") << QList<qint64>{2408, 0} << "1,204 a day";
    }
    void averageTexts()
    {
        QFETCH(QList<qint64>, words);
        QFETCH(QString, text);
        QList<DailyProductivityPoint> points;
        for (qint64 w : words)
            points.append({QDateTime(), w, 0});
        QCOMPARE(analyticsformat::averageText(points, QLocale(QLocale::English, QLocale::UnitedStates)), text);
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

    // Which days carry a label depends on the count alone: centred steps of 1, 7 or 14.
    void chartLabels_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("labelled");
        QTest::newRow("none") << 0 << QList<int>{};
        QTest::newRow("a week, every day") << 7 << QList<int>{0, 1, 2, 3, 4, 5, 6};
        QTest::newRow("8 days") << 8 << QList<int>{0, 7};
        QTest::newRow("30 days") << 30 << QList<int>{0, 7, 14, 21, 28};
        QTest::newRow("31 days start at 1") << 31 << QList<int>{1, 8, 15, 22, 29};
        QTest::newRow("32 days step 14") << 32 << QList<int>{1, 15, 29};
        QTest::newRow("90 days") << 90 << QList<int>{2, 16, 30, 44, 58, 72, 86};
    }
    void chartLabels()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, labelled);
        QCOMPARE(wordschart::labelledDays(count), labelled);
    }

    void chartBars_data()
    {
        QTest::addColumn<QList<qint64>>("words");
        QTest::addColumn<int>("day");
        QTest::addColumn<qint64>("top");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("best");
        QTest::newRow("all zero: scale 1, stubs, no best") << QList<qint64>{0, 0, 0} << 1 << qint64(1) << 2.0 << -1;
        QTest::newRow("one word fills the plot") << QList<qint64>{1} << 0 << qint64(1) << 150.0 << 0;
        QTest::newRow("1 beside 10,000 gets the minimum") << QList<qint64>{1, 10000} << 0 << qint64(10000) << 3.0 << 1;
        QTest::newRow("half the best") << QList<qint64>{50, 100} << 0 << qint64(100) << 75.0 << 1;
        QTest::newRow("equal bests: the first") << QList<qint64>{5, 9, 9} << 2 << qint64(9) << 150.0 << 1;
    }
    void chartBars()
    {
        QFETCH(QList<qint64>, words);
        QFETCH(int, day);
        QFETCH(qint64, top);
        QFETCH(double, height);
        QFETCH(int, best);
        QList<DailyProductivityPoint> points;
        for (qint64 w : words)
            points << DailyProductivityPoint{QDateTime(), w, 0};
        QCOMPARE(wordschart::scaleTop(points), top);
        QCOMPARE(wordschart::barHeight(words.at(day), top, 150), height);
        QCOMPARE(wordschart::bestDay(points), best);
    }

    void chartPlaces()
    {
        QCOMPARE(wordschart::scaleTop({}), 1);
        // 200 days in 400 points: the 2-point minimum; 3 in 600: the 40-point maximum.
        QCOMPARE(wordschart::barWidth(400.0 / 200), 2.0);
        QCOMPARE(wordschart::barWidth(600.0 / 3), 40.0);
        QCOMPARE(wordschart::barWidth(10), 6.2);
        // The right edge hovers the last day, the left edge the first.
        QCOMPARE(wordschart::dayAt(300, 300, 30), 29);
        QCOMPARE(wordschart::dayAt(0, 300, 30), 0);
        QCOMPARE(wordschart::dayAt(10, 300, 0), -1);
        QCOMPARE(wordschart::dayAt(301, 300, 30), -1);
        // The first day's label stays 12 points in even when its slot's centre is at 4.
        QCOMPARE(wordschart::labelCentre(4, 12, 240), 12.0);
        QCOMPARE(wordschart::labelCentre(236, 12, 240), 228.0);
        QCOMPARE(wordschart::labelCentre(4, 12, 20), 4.0);
    }
};

VANTORIX_TEST(AnalyticsFormatTest)
#include "tst_AnalyticsFormat.moc"
