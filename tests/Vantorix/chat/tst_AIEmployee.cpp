// The employee record's JSON form, defaults, equality, initials and roster.

#include "chat/AIEmployee.h"

#include "foundation/StrictJson.h"

#include "support/TestRunner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

class AIEmployeeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decodesOnlyIdAndNameWithDefaults()
    {
        const AIEmployee e = AIEmployee::fromJson(QJsonObject{{"id", "e1"}, {"name", "Nia"}});
        QCOMPARE(e.role, QString());
        QCOMPARE(e.systemPrompt, QString());
        QCOMPARE(e.avatarSeed, QStringLiteral("nova"));
        QCOMPARE(e.accentHex, QStringLiteral("#2473F2"));
        QVERIFY(e.enabledTools.isEmpty());
        QCOMPARE(e.defaultModel, QStringLiteral("gpt-5.6-luna"));
        QCOMPARE(e.voicePersona, VoicePersona::Warm);
        QCOMPARE(e.status, EmployeeStatus::Idle);
        QVERIFY(!e.lastMessageAt);
        QCOMPARE(e.unreadCount, 0);
        QVERIFY(!e.isPinned);
        QCOMPARE(e.source, EmployeeSource::Local);
        QVERIFY(!e.refersToId);
    }

    void decoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("no name") << QByteArray(R"({"id":"a"})") << false;
        QTest::newRow("status not a raw value") << QByteArray(R"({"id":"a","name":"A","status":"busy"})") << false;
        QTest::newRow("status of every case")
            << QByteArray(R"({"id":"a","name":"A","status":"needsHuman","voicePersona":"playful","source":"remote"})")
            << true;
        QTest::newRow("unread count as text") << QByteArray(R"({"id":"a","name":"A","unreadCount":"3"})") << false;
        QTest::newRow("tools with a number") << QByteArray(R"({"id":"a","name":"A","enabledTools":["x",1]})") << false;
        QTest::newRow("null members take defaults")
            << QByteArray(R"({"id":"a","name":"A","role":null,"lastMessageAt":null,"refersToId":null})") << true;
        QTest::newRow("unknown members ignored") << QByteArray(R"({"id":"a","name":"A","mood":3})") << true;
        QTest::newRow("pin as number") << QByteArray(R"({"id":"a","name":"A","isPinned":1})") << false;
    }
    void decoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        bool ok = true;
        try {
            AIEmployee::fromJson(QJsonDocument::fromJson(json).object());
        } catch (const json::DecodingError &) {
            ok = false;
        }
        QCOMPARE(ok, decodes);
    }

    void datesAreSecondsSince2001AndAbsentOnesAreLeftOut()
    {
        AIEmployee e = AIEmployee::fromJson(QJsonObject{{"id", "a"}, {"name", "A"}});
        QVERIFY(!e.toJson().contains("lastMessageAt"));
        QVERIFY(!e.toJson().contains("refersToId"));
        e.lastMessageAt = QDateTime(QDate(2001, 1, 1), QTime(0, 1), Qt::UTC);
        QCOMPARE(e.toJson().value("lastMessageAt").toDouble(), 60.0);
        const AIEmployee back = AIEmployee::fromJson(QJsonObject{{"id", "a"}, {"name", "A"}, {"lastMessageAt", 60}});
        QCOMPARE(back.lastMessageAt, e.lastMessageAt);
        QCOMPARE(back.lastMessageAt->toUTC().toString(Qt::ISODate), QStringLiteral("2001-01-01T00:01:00Z"));
    }

    void roundTripKeepsEveryField()
    {
        AIEmployee e;
        e.id = "x";
        e.name = "Ana Bell";
        e.role = "R";
        e.avatarSeed = "s";
        e.accentHex = "#010203";
        e.systemPrompt = "P";
        e.enabledTools = {"web", "mail"};
        e.defaultModel = "m";
        e.voicePersona = VoicePersona::Concise;
        e.status = EmployeeStatus::Working;
        e.lastMessageAt = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 500), Qt::UTC);
        e.unreadCount = 7;
        e.isPinned = true;
        e.source = EmployeeSource::Remote;
        e.refersToId = "y";
        const AIEmployee back = AIEmployee::fromJson(e.toJson());
        QCOMPARE(back, e);
        // Equality leaves these out, so compare them on their own.
        QCOMPARE(back.systemPrompt, e.systemPrompt);
        QCOMPARE(back.enabledTools, e.enabledTools);
        QCOMPARE(back.defaultModel, e.defaultModel);
        QCOMPARE(back.voicePersona, e.voicePersona);
        QCOMPARE(back.isPinned, e.isPinned);
        QCOMPARE(back.source, e.source);
    }

    void equality_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("equal");
        QTest::newRow("isPinned") << "isPinned" << true;
        QTest::newRow("systemPrompt") << "systemPrompt" << true;
        QTest::newRow("voicePersona") << "voicePersona" << true;
        QTest::newRow("defaultModel") << "defaultModel" << true;
        QTest::newRow("enabledTools") << "enabledTools" << true;
        QTest::newRow("source") << "source" << true;
        QTest::newRow("unreadCount") << "unreadCount" << false;
        QTest::newRow("status") << "status" << false;
        QTest::newRow("refersToId") << "refersToId" << false;
        QTest::newRow("lastMessageAt") << "lastMessageAt" << false;
    }
    void equality()
    {
        QFETCH(QString, field);
        QFETCH(bool, equal);
        const AIEmployee a = AIEmployee::defaultRoster().at(1);
        AIEmployee b = a;
        if (field == "isPinned")
            b.isPinned = !b.isPinned;
        else if (field == "systemPrompt")
            b.systemPrompt += "!";
        else if (field == "voicePersona")
            b.voicePersona = VoicePersona::Playful;
        else if (field == "defaultModel")
            b.defaultModel = "other";
        else if (field == "enabledTools")
            b.enabledTools = {"t"};
        else if (field == "source")
            b.source = EmployeeSource::Remote;
        else if (field == "unreadCount")
            b.unreadCount = 1;
        else if (field == "status")
            b.status = EmployeeStatus::Typing;
        else if (field == "refersToId")
            b.refersToId = "default-leo";
        else if (field == "lastMessageAt")
            b.lastMessageAt = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
        QCOMPARE(a == b, equal);
    }

    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("one word") << "leo"
                                  << "L";
        QTest::newRow("extra spaces") << "  mary   ann  lee "
                                      << "MA";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("hyphenated") << "jean-luc picard"
                                    << "JP";
        QTest::newRow("tab does not split") << "a\tb c"
                                            << "AC";
        QTest::newRow("accent as one character") << QString::fromUtf8("e\u0301lise") << QString::fromUtf8("E\u0301");
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        AIEmployee e;
        e.name = name;
        QCOMPARE(e.initials(), initials);
    }

    void rosterHasFourWithOnlyTheFirstPinned()
    {
        const QList<AIEmployee> &roster = AIEmployee::defaultRoster();
        QCOMPARE(roster.size(), 4);
        QCOMPARE(roster.at(0).id, QStringLiteral("default-vantorix"));
        QCOMPARE(roster.at(3).systemPrompt,
                 QStringLiteral("You are Aria, a thoughtful writer who turns rough ideas into clean prose."));
        for (qsizetype i = 0; i < roster.size(); ++i) {
            QCOMPARE(roster.at(i).isPinned, i == 0);
            QCOMPARE(roster.at(i).defaultModel, QStringLiteral("gpt-5.6-luna"));
        }
    }
};

VANTORIX_TEST(AIEmployeeTest)
#include "tst_AIEmployee.moc"
