// Strict decoding of the meetings records and their derived values.
#include "api/MeetingRecords.h"
#include "foundation/StrictJson.h"
#include "support/TestRunner.h"

#include <QRegularExpression>

#include <QJsonDocument>
#include <QTest>

namespace {

QJsonObject meetingJson()
{
    return QJsonObject{{"id", "m1"},
                       {"meeting_url", "https://zoom.us/j/1"},
                       {"platform", "zoom"},
                       {"platform_name", "Zoom"},
                       {"attendees", QJsonArray{QJsonObject{{"email", "ann@example.com"}}}},
                       {"source", "notetaker"},
                       {"status", "done"},
                       {"key_points", QJsonArray{"one"}},
                       {"next_steps", QJsonArray()},
                       {"created_at", "2026-01-05T10:00:00Z"}};
}

QJsonObject with(QJsonObject o, const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        o.remove(key);
    else
        o.insert(key, value);
    return o;
}

bool decodes(const QJsonObject &o)
{
    try {
        VantorixMeeting::fromJson(o);
        return true;
    } catch (const json::DecodingError &) {
        return false;
    }
}

} // namespace

class MeetingRecordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void meetingKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value"); // undefined: left out
        QTest::addColumn<bool>("decodes");
        QTest::newRow("no created_at") << "created_at" << QJsonValue(QJsonValue::Undefined) << false;
        QTest::newRow("null status") << "status" << QJsonValue(QJsonValue::Null) << false;
        QTest::newRow("key_points an object") << "key_points" << QJsonValue(QJsonObject()) << false;
        QTest::newRow("fraction in duration") << "duration_seconds" << QJsonValue(1.5) << false;
        QTest::newRow("whole duration") << "duration_seconds" << QJsonValue(90) << true;
        QTest::newRow("null title") << "title" << QJsonValue(QJsonValue::Null) << true;
        QTest::newRow("title a number") << "title" << QJsonValue(3) << false;
        QTest::newRow("unknown key") << "mood" << QJsonValue("cheerful") << true;
        QTest::newRow("attendee without email")
            << "attendees" << QJsonValue(QJsonArray{QJsonObject{{"name", "Ann"}}}) << false;
        QTest::newRow("segment without start")
            << "segments" << QJsonValue(QJsonArray{QJsonObject{{"end", 1}, {"text", "hi"}}}) << false;
    }
    void meetingKeys()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(bool, decodes);
        QCOMPARE(::decodes(with(meetingJson(), key, value)), decodes);
    }

    // One calendar meeting that does not decode is left out (and logged);
    // the others and the rest of the answer are read.
    void oneBadMeetingIsLeftOutOfTheAnswer()
    {
        const QJsonObject upcoming{
            {"meetings",
             QJsonArray{
                 QJsonObject{{"calendar_provider", "google"},
                             {"event_id", "e1"},
                             {"title", "Stand-up"},
                             {"starts_at", "2026-01-05T10:00:00Z"},
                             {"meeting_url", "https://meet.google.com/a"},
                             {"platform", "google_meet"},
                             {"platform_name", "Google Meet"},
                             {"attendees", QJsonArray()},
                             {"meeting", with(meetingJson(), "key_points", QJsonValue(QJsonValue::Undefined))}}}},
            {"connected", QJsonObject{{"google", true}, {"outlook", false}}},
            {"auto_join", false}};
        QJsonObject withGood = upcoming;
        QJsonArray both = upcoming.value("meetings").toArray();
        QJsonObject good = both.first().toObject();
        good.insert("event_id", "e2");
        good.insert("meeting", meetingJson());
        both.append(good);
        withGood.insert("meetings", both);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("meetings: left out 1 record\\(s\\) that could not be "
                                                               "read: meetings\\[0\\]")));
        const VantorixUpcomingMeetings read = VantorixUpcomingMeetings::fromJson(withGood);
        QCOMPARE(read.meetings.size(), 1);
        QCOMPARE(read.meetings.first().event_id, QStringLiteral("e2"));
        QCOMPARE(read.connected.google, true);
        // Not a list where the meetings belong: the answer does not read.
        QVERIFY_THROWS_EXCEPTION(json::DecodingError,
                                 VantorixUpcomingMeetings::fromJson(with(upcoming, "meetings", QJsonObject())));
        const QJsonObject settings{{"effective", QJsonObject()}};
        QVERIFY_THROWS_EXCEPTION(json::DecodingError, VantorixMeetingSettings::fromJson(settings));
    }

    void emptyAndAbsentStayApart()
    {
        const auto empty = VantorixMeeting::fromJson(
            with(with(meetingJson(), "segments", QJsonArray()), "automations", QJsonObject()));
        QVERIFY(empty.segments.has_value());
        QVERIFY(empty.segments->isEmpty());
        QVERIFY(empty.automations.has_value());
        QVERIFY(!empty.automations->recap_to && !empty.automations->recap_error && !empty.automations->recap_sent_at);
        const auto absent = VantorixMeeting::fromJson(with(meetingJson(), "automations", QJsonValue(QJsonValue::Null)));
        QVERIFY(!absent.segments.has_value());
        QVERIFY(!absent.automations.has_value());
        QVERIFY(empty != absent);
    }

    void displayTitle_data()
    {
        QTest::addColumn<QJsonValue>("title");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << QJsonValue(QJsonValue::Undefined) << "Zoom meeting";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "Zoom meeting";
        QTest::newRow("empty") << QJsonValue("") << "Zoom meeting";
        QTest::newRow("one space") << QJsonValue(" ") << " ";
        QTest::newRow("a title") << QJsonValue("Plan") << "Plan";
    }
    void displayTitle()
    {
        QFETCH(QJsonValue, title);
        QFETCH(QString, shown);
        QCOMPARE(VantorixMeeting::fromJson(with(meetingJson(), "title", title)).displayTitle(), shown);
    }

    void dateFallsBackToCreation_data()
    {
        QTest::addColumn<QJsonValue>("startsAt");
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<QString>("date"); // ISO, empty: none
        QTest::newRow("start") << QJsonValue("2026-01-06T08:00:00Z") << "2026-01-05T10:00:00Z"
                               << "2026-01-06T08:00:00Z";
        QTest::newRow("no start") << QJsonValue(QJsonValue::Undefined) << "2026-01-05T10:00:00Z"
                                  << "2026-01-05T10:00:00Z";
        QTest::newRow("empty start") << QJsonValue("") << "2026-01-05T10:00:00Z"
                                     << "2026-01-05T10:00:00Z";
        QTest::newRow("unreadable start") << QJsonValue("soon") << "2026-01-05T10:00:00Z"
                                          << "2026-01-05T10:00:00Z";
        QTest::newRow("neither") << QJsonValue("soon") << "2026-01-05"
                                 << "";
    }
    void dateFallsBackToCreation()
    {
        QFETCH(QJsonValue, startsAt);
        QFETCH(QString, createdAt);
        QFETCH(QString, date);
        const auto m = VantorixMeeting::fromJson(
            with(with(meetingJson(), "starts_at", startsAt), "created_at", createdAt));
        QCOMPARE(m.date().has_value(), !date.isEmpty());
        if (!date.isEmpty())
            QCOMPARE(m.date()->toString(Qt::ISODate), date);
    }

    void timestamps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("utc"); // empty: no point in time
        QTest::newRow("Z") << "2026-05-01T10:20:30Z"
                           << "2026-05-01T10:20:30.000Z";
        QTest::newRow("fraction") << "2026-05-01T10:20:30.123456Z"
                                  << "2026-05-01T10:20:30.123Z";
        QTest::newRow("offset") << "2026-05-01T12:20:30+02:00"
                                << "2026-05-01T10:20:30.000Z";
        QTest::newRow("negative offset") << "2026-05-01T05:20:30.5-05:00"
                                         << "2026-05-01T10:20:30.500Z";
        QTest::newRow("date only") << "2025-05-01"
                                   << "";
        QTest::newRow("no zone") << "2026-05-01T10:20:30"
                                 << "";
        QTest::newRow("space for T") << "2026-05-01 10:20:30Z"
                                     << "";
        QTest::newRow("no seconds") << "2026-05-01T10:20Z"
                                    << "";
        QTest::newRow("month 13") << "2026-13-01T10:20:30Z"
                                  << "";
        QTest::newRow("hour 24") << "2026-05-01T24:00:00Z"
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void timestamps()
    {
        QFETCH(QString, text);
        QFETCH(QString, utc);
        const auto at = parseMeetingTimestamp(text);
        QCOMPARE(at.has_value(), !utc.isEmpty());
        if (at)
            QCOMPARE(at->toUTC().toString(Qt::ISODateWithMs), utc);
    }

    void identifiersAndWakeWords_data()
    {
        QTest::addColumn<QString>("botName");
        QTest::addColumn<QString>("wakeWord");
        QTest::newRow("two words, extra spaces") << "  Ada  Bot"
                                                 << "Ada";
        QTest::newRow("empty") << ""
                               << "Vantorix";
        QTest::newRow("spaces only") << "   "
                                     << "Vantorix";
        QTest::newRow("a tab is no separator") << "Ada\tBot"
                                               << "Ada\tBot";
    }
    void identifiersAndWakeWords()
    {
        QFETCH(QString, botName);
        QFETCH(QString, wakeWord);
        VantorixMeetingEffectiveSettings s;
        s.bot_name = botName;
        QCOMPARE(s.wakeWord(), wakeWord);
        VantorixUpcomingMeeting event;
        event.calendar_provider = "p";
        event.event_id = "a:b";
        QCOMPARE(event.id(), QStringLiteral("p:a:b"));
    }
};

VANTORIX_TEST(MeetingRecordsTest)
#include "tst_MeetingRecords.moc"
