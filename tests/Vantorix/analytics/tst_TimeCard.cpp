// The time card's shared texts, its Stats view's bars, strip and rows, and
// the Day view's hour grid: hours, lanes, block places, labels, tooltips.

#include "analytics/DayTimelineGeometry.h"
#include "analytics/TimeCardFormat.h"
#include "analytics/TimeStats.h"

#include "support/TestRunner.h"

#include <QTest>

namespace {

TimeRangeResponse::Day timeCardDay(const QString &day, const QList<std::pair<QString, qint64>> &apps)
{
    TimeRangeResponse::Day d;
    d.day = day;
    for (const auto &[app, seconds] : apps)
        d.apps << TimeRangeResponse::AppTotal{app, seconds};
    return d;
}

TimeRangeResponse timeCardRange(const QStringList &top, const QList<TimeRangeResponse::Day> &days)
{
    TimeRangeResponse r;
    for (const QString &app : top)
        r.apps << TimeRangeResponse::AppTotal{app, 100};
    r.days = days;
    return r;
}

daytimeline::Block timeBlock(qint64 s, qint64 e, std::optional<QString> platform = std::nullopt)
{
    daytimeline::Block b;
    b.s = s;
    b.e = e;
    b.app = QStringLiteral("A");
    b.platform = platform;
    return b;
}

} // namespace

using Bars = QList<timestats::AppBar>;
using Blocks = QList<daytimeline::Block>;

class TimeCardTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void durations_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0m";
        QTest::newRow("negative") << qint64(-5) << "0m";
        QTest::newRow("1") << qint64(1) << "<1m";
        QTest::newRow("59") << qint64(59) << "<1m";
        QTest::newRow("60") << qint64(60) << "1m";
        QTest::newRow("119") << qint64(119) << "1m";
        QTest::newRow("3599") << qint64(3599) << "59m";
        QTest::newRow("3600") << qint64(3600) << "1h 00m";
        QTest::newRow("3725") << qint64(3725) << "1h 02m";
        QTest::newRow("4000") << qint64(4000) << "1h 06m";
    }
    void durations()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(timecard::formatTimeDuration(seconds), text);
    }

    void categories()
    {
        QCOMPARE(timecard::categoryTitle(QStringLiteral("focus")), QStringLiteral("Focus"));
        QCOMPARE(timecard::categoryTitle(QStringLiteral("deep work")), QStringLiteral("Deep Work"));
        // "Focus" is not the key "focus": the unknown key's colour and a capitalised title.
        QCOMPARE(timecard::categoryTitle(QStringLiteral("Focus")), QStringLiteral("Focus"));
        QVERIFY(!timecard::categoryColor(QStringLiteral("Focus")));
        QVERIFY(!timecard::categoryColor(std::nullopt));
        QCOMPARE(*timecard::categoryColor(QStringLiteral("distraction")), QColor::fromRgbF(0.9f, 0.36f, 0.36f));
    }

    // The six first applications of the range by name; a day's others are one "Other" bar.
    void appBars_data()
    {
        QTest::addColumn<TimeRangeResponse>("range");
        QTest::addColumn<Bars>("bars");
        const QDate day(2026, 12, 14);
        QTest::newRow("A and the rest as Other") << timeCardRange(
            {"A", "B", "C", "D", "E", "F", "G", "H"}, {timeCardDay("2026-12-14", {{"A", 120}, {"G", 180}, {"H", 60}})})
                                                 << Bars{{day, "A", 2.0}, {day, "Other", 4.0}};
        QTest::newRow("all among the top: no Other")
            << timeCardRange({"A", "B"}, {timeCardDay("2026-12-14", {{"B", 60}, {"A", 30}})})
            << Bars{{day, "B", 1.0}, {day, "A", 0.5}};
        QTest::newRow("others of 0 seconds: no Other")
            << timeCardRange({"A"}, {timeCardDay("2026-12-14", {{"A", 60}, {"Z", 0}})}) << Bars{{day, "A", 1.0}};
        QTest::newRow("no top apps: everything Other")
            << timeCardRange({}, {timeCardDay("2026-12-14", {{"A", 60}, {"B", 60}})}) << Bars{{day, "Other", 2.0}};
        QTest::newRow("a top app of 0 seconds still a bar")
            << timeCardRange({"A"}, {timeCardDay("2026-12-14", {{"A", 0}})}) << Bars{{day, "A", 0.0}};
        QTest::newRow("an unreadable day gives none")
            << timeCardRange({"A"}, {timeCardDay("14.12.2026", {{"A", 60}}), timeCardDay("2026-12-15", {{"A", 60}})})
            << Bars{{day.addDays(1), "A", 1.0}};
        QTest::newRow("no days") << timeCardRange({"A"}, {}) << Bars{};
    }
    void appBars()
    {
        QFETCH(TimeRangeResponse, range);
        QFETCH(Bars, bars);
        QCOMPARE(timestats::appBars(range), bars);
    }

    void strip()
    {
        // The total counts keys outside the strip: focus fills about half of it.
        const QList<timestats::Share> shares = timestats::categoryStrip(
            CategorySeconds{{"focus", 600}, {"meetings", 0}, {"sleeping", 600}, {"break", 300}});
        QCOMPARE(shares.size(), 2);
        QCOMPARE(shares.at(0).name, QStringLiteral("focus"));
        QCOMPARE(shares.at(0).fraction, 600.0 / 1500.0);
        QCOMPARE(shares.at(1).name, QStringLiteral("break")); // the fixed order, not the map's
        QVERIFY(timestats::categoryStrip(CategorySeconds{{"focus", 0}}).isEmpty());
    }

    void appRows()
    {
        TimeRangeResponse r;
        r.active_seconds = 0; // counts as 1
        for (int i = 0; i < 20; ++i)
            r.apps << TimeRangeResponse::AppTotal{QStringLiteral("App %1").arg(i), i == 0 ? 0 : 30};
        const QList<timestats::Share> rows = timestats::appRows(r);
        QCOMPARE(rows.size(), 12);
        QCOMPARE(rows.at(11).name, QStringLiteral("App 11"));
        QCOMPARE(rows.at(0).fraction, 0.0);
        QCOMPARE(rows.at(1).fraction, 30.0);
    }

    void hours_data()
    {
        QTest::addColumn<Blocks>("blocks");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("count");
        QTest::newRow("no blocks: one row at 00") << Blocks{} << 0 << 0 << 1;
        QTest::newRow("09:10 to 11:20") << Blocks{timeBlock(33000, 40800)} << 9 << 12 << 3;
        QTest::newRow("ending 12:00:00") << Blocks{timeBlock(36000, 43200)} << 10 << 12 << 2;
        QTest::newRow("ending 12:00:01") << Blocks{timeBlock(36000, 43201)} << 10 << 13 << 3;
        QTest::newRow("past 24:00 ends at 24") << Blocks{timeBlock(79200, 90000)} << 22 << 24 << 2;
        QTest::newRow("09:00 to 09:00: one row") << Blocks{timeBlock(32400, 32400)} << 9 << 9 << 1;
        QTest::newRow("a negative start is hour 0") << Blocks{timeBlock(-100, 7200)} << 0 << 2 << 2;
    }
    void hours()
    {
        QFETCH(Blocks, blocks);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, count);
        QCOMPARE(daytimeline::startHour(blocks), start);
        QCOMPARE(daytimeline::endHour(blocks), end);
        QCOMPARE(daytimeline::hourCount(blocks), count);
    }

    void blockPlaces_data()
    {
        QTest::addColumn<Blocks>("blocks");
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("width");
        QTest::addColumn<QRectF>("rect");
        QTest::newRow("end before start: 2 points at its start")
            << Blocks{timeBlock(36000, 34000)} << 0 << 300.0 << QRectF(0, 0, 296, 2);
        QTest::newRow("09:00 to 09:00") << Blocks{timeBlock(32400, 32400)} << 0 << 300.0 << QRectF(0, 0, 296, 2);
        QTest::newRow("30 minutes after the first hour")
            << Blocks{timeBlock(32400, 34200), timeBlock(36000, 37800)} << 1 << 300.0 << QRectF(0, 44, 296, 22);
        // Lanes: absent, mac, windows.
        QTest::newRow("windows lane") << Blocks{timeBlock(0, 3600, "mac"), timeBlock(0, 3600),
                                                timeBlock(0, 3600, "windows")}
                                      << 2 << 300.0 << QRectF(200, 0, 96, 44);
        QTest::newRow("absent lane first")
            << Blocks{timeBlock(0, 3600, "mac"), timeBlock(0, 3600), timeBlock(0, 3600, "windows")} << 1 << 300.0
            << QRectF(0, 0, 96, 44);
        QTest::newRow("narrow lanes: blocks 4 wide")
            << Blocks{timeBlock(0, 3600, "a"), timeBlock(0, 3600, "b")} << 1 << 10.0 << QRectF(5, 0, 4, 44);
    }
    void blockPlaces()
    {
        QFETCH(Blocks, blocks);
        QFETCH(int, index);
        QFETCH(double, width);
        QFETCH(QRectF, rect);
        QCOMPARE(daytimeline::blockRect(blocks, index, width, 44), rect);
    }

    void lanes()
    {
        const Blocks blocks{timeBlock(0, 1, "mac"), timeBlock(0, 1), timeBlock(0, 1, "windows"),
                            timeBlock(0, 1, "mac")};
        QCOMPARE(daytimeline::lanes(blocks), (QStringList{"", "mac", "windows"}));
    }

    void labels_data()
    {
        QTest::addColumn<std::optional<QString>>("site");
        QTest::addColumn<std::optional<QString>>("title");
        QTest::addColumn<std::optional<QString>>("task");
        QTest::addColumn<QString>("label");
        const std::optional<QString> none;
        QTest::newRow("app and site") << std::optional<QString>("S") << none << none << QStringLiteral("A \u00B7 S");
        QTest::newRow("with a title") << std::optional<QString>("S") << std::optional<QString>("T") << none
                                      << QStringLiteral("A \u00B7 S \u2014 T");
        QTest::newRow("a task, the title unused")
            << std::optional<QString>("S") << std::optional<QString>("T") << std::optional<QString>("K")
            << QStringLiteral("K \u2014 A \u00B7 S");
        QTest::newRow("no site") << none << none << none << QStringLiteral("A");
        QTest::newRow("an empty title counts")
            << none << std::optional<QString>("") << none << QStringLiteral("A \u2014 ");
    }
    void labels()
    {
        QFETCH(std::optional<QString>, site);
        QFETCH(std::optional<QString>, title);
        QFETCH(std::optional<QString>, task);
        QFETCH(QString, label);
        daytimeline::Block b = timeBlock(34200, 36000);
        b.site = site;
        b.title = title;
        b.task = task;
        QCOMPARE(daytimeline::blockLabel(b), label);
        QCOMPARE(daytimeline::tooltip(b), QStringLiteral("09:30\u201310:00 \u00B7 ") + label);
    }

    void textAndColour()
    {
        // 10, 30 and 45 minutes at 44 points an hour.
        QCOMPARE(daytimeline::labelLines(44.0 / 6), 0);
        QCOMPARE(daytimeline::labelLines(22), 1);
        QCOMPARE(daytimeline::labelLines(33), 2);
        QCOMPARE(daytimeline::stableAppHash(QStringLiteral("ab")), (97 * 31 + 98) % 65536);
        QVERIFY(daytimeline::stableAppHash(QString(200, QChar(0x4E00))) < 65536);
        daytimeline::Block a = timeBlock(0, 1);
        daytimeline::Block b = timeBlock(5, 9, "mac");
        QCOMPARE(daytimeline::baseColor(a), daytimeline::baseColor(b));
        b.category = QStringLiteral("focus");
        QCOMPARE(daytimeline::baseColor(b), *timecard::categoryColor(QStringLiteral("focus")));
    }
};

VANTORIX_TEST(TimeCardTest)
#include "tst_TimeCard.moc"
