// The day-and-time, length and elapsed-time labels.
#include "meetings/core/MeetingLabels.h"
#include "support/TestRunner.h"

#include <QTest>

#include <limits>

using namespace meetinglabels;

namespace {

const QTimeZone kBerlin("Europe/Berlin");

QDateTime berlin(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), kBerlin);
}

} // namespace

class MeetingLabelsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void meetingLength_data()
    {
        QTest::addColumn<qint64>("seconds"); // -1000: absent
        QTest::addColumn<QString>("label"); // empty: none
        QTest::newRow("absent") << qint64(-1000) << "";
        QTest::newRow("0") << qint64(0) << "";
        QTest::newRow("-5") << qint64(-5) << "";
        QTest::newRow("1") << qint64(1) << "1 min";
        QTest::newRow("29") << qint64(29) << "1 min";
        QTest::newRow("30") << qint64(30) << "1 min";
        QTest::newRow("89") << qint64(89) << "1 min";
        QTest::newRow("90") << qint64(90) << "2 min";
        QTest::newRow("3569") << qint64(3569) << "59 min";
        QTest::newRow("3570") << qint64(3570) << "1 h 00 min";
        QTest::newRow("5430") << qint64(5430) << "1 h 31 min";
        QTest::newRow("36000") << qint64(36000) << "10 h 00 min";
    }
    void meetingLength()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, label);
        const auto out = formatMeetingDuration(seconds == -1000 ? std::nullopt : std::optional<qint64>(seconds));
        QCOMPARE(out.value_or(QString()), label);
        QCOMPARE(out.has_value(), !label.isEmpty());
    }

    void elapsedTime_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("label");
        QTest::newRow("-3.5") << -3.5 << "00:00";
        QTest::newRow("0") << 0.0 << "00:00";
        QTest::newRow("59.9") << 59.9 << "00:59";
        QTest::newRow("61") << 61.0 << "01:01";
        QTest::newRow("3599.99") << 3599.99 << "59:59";
        QTest::newRow("3600") << 3600.0 << "1:00:00";
        QTest::newRow("36061") << 36061.0 << "10:01:01";
        QTest::newRow("360000") << 360000.0 << "100:00:00";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "00:00";
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << "00:00";
    }
    void elapsedTime()
    {
        QFETCH(double, seconds);
        QFETCH(QString, label);
        QCOMPARE(formatCallDuration(seconds), label);
    }

    void hugeElapsedTimesAreClamped()
    {
        // Beyond a 64-bit count: the same label as the largest one, not a wrap.
        const QString inf = formatCallDuration(std::numeric_limits<double>::infinity());
        QCOMPARE(formatCallDuration(1e300), inf);
        QVERIFY(!inf.startsWith(QLatin1Char('-')));
        QVERIFY(inf.size() > 10);
    }

    void dayAndTime_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("label");
        const QDateTime now = berlin(2026, 5, 13, 12, 0); // a Wednesday
        QTest::newRow("later today, de") << "de_DE" << now << berlin(2026, 5, 13, 18, 30) << "Today 18:30";
        QTest::newRow("tomorrow at midnight, de") << "de_DE" << now << berlin(2026, 5, 14, 0, 0) << "Tomorrow 00:00";
        QTest::newRow("yesterday at 23:59, de") << "de_DE" << now << berlin(2026, 5, 12, 23, 59) << "Yesterday 23:59";
        QTest::newRow("day after tomorrow, de") << "de_DE" << now << berlin(2026, 5, 15, 9, 5) << "Fr., 15. Mai 09:05";
        QTest::newRow("three days ago, en")
            << "en_US" << now << berlin(2026, 5, 10, 9, 5) << QString::fromUtf8("Sun, May 10 9:05\u202fAM");
        QTest::newRow("31 December seen on 2 January, de")
            << "de_DE" << berlin(2026, 1, 2, 10, 0) << berlin(2025, 12, 31, 20, 15) << "31. Dez. 2025 20:15";
        QTest::newRow("31 December seen on 2 January, en")
            << "en_US" << berlin(2026, 1, 2, 10, 0) << berlin(2025, 12, 31, 20, 15)
            << QString::fromUtf8("Dec 31, 2025 8:15\u202fPM");
    }
    void dayAndTime()
    {
        QFETCH(QString, locale);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, at);
        QFETCH(QString, label);
        QCOMPARE(formatMeetingDate(at, now, QLocale(locale), kBerlin), label);
    }

    void theDayFollowsTheZone()
    {
        // 23:30 in Berlin is already tomorrow's 00:30 elsewhere east of it.
        const QDateTime now = berlin(2026, 5, 13, 12, 0);
        const QDateTime at = berlin(2026, 5, 13, 23, 30);
        QVERIFY(formatMeetingDate(at, now, QLocale("de_DE"), kBerlin).startsWith("Today "));
        QVERIFY(formatMeetingDate(at, now, QLocale("de_DE"), QTimeZone("Asia/Tokyo")).startsWith("Tomorrow "));
        QCOMPARE(formatMeetingDate(std::nullopt, now, QLocale("de_DE"), kBerlin), QString());
    }
};

VANTORIX_TEST(MeetingLabelsTest)
#include "tst_MeetingLabels.moc"
