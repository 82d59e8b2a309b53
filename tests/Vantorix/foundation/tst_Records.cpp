#include "foundation/ChatMessage.h"
#include "foundation/Color.h"
#include "foundation/ContactInfo.h"
#include "foundation/ContactSyncResponse.h"
#include "foundation/FunctionCall.h"
#include "foundation/StrictJson.h"
#include "foundation/VoiceCommand.h"

#include "analytics/core/TimeRecords.h"
#include "foundation/AutoEnterWordLimit.h"

#include "support/OptionalMetaTypes.h"
#include "support/TestRunner.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <functional>

namespace {

QJsonObject parse(const char *text)
{
    return json::parseObject(QByteArray(text));
}

QStringList sortedKeys(const QJsonObject &o)
{
    QStringList keys = o.keys();
    keys.sort();
    return keys;
}

using Decoder = std::function<QJsonObject(const QJsonObject &)>;

template<class T>
Decoder decoder()
{
    return [](const QJsonObject &o) { return T::fromJson(o).toJson(); };
}

const QHash<QString, Decoder> &decoders()
{
    static const QHash<QString, Decoder> d{
        {"ChatMessage", decoder<ChatMessage>()},
        {"FunctionCall", decoder<FunctionCall>()},
        {"VoiceCommand", decoder<VoiceCommand>()},
        {"VoiceCommandAction", decoder<VoiceCommandAction>()},
        {"ActionCatalogEntry", decoder<ActionCatalogEntry>()},
        {"VoiceCommandExecuteResult", decoder<VoiceCommandExecuteResult>()},
        {"ContactSyncResponse", decoder<ContactSyncResponse>()},
        {"AutoEnterWordLimit", decoder<AutoEnterWordLimit>()},
        {"TimeSettingsResponse", decoder<TimeSettingsResponse>()},
        {"TimeUploadResponse", decoder<TimeUploadResponse>()},
        {"TimeRangeResponse", decoder<TimeRangeResponse>()},
        {"TimeDayResponse", decoder<TimeDayResponse>()},
    };
    return d;
}

const char *kVoiceCommand = R"({"id":"c1","trigger_phrase":"open mail","match_mode":"exact",)"
                            R"("action_type":"open_app","action_config":{"app":"Mail"},"icon_name":"envelope",)"
                            R"("icon_color":"#007AFF","is_enabled":true,"sort_order":3,"extra":"ignored"})";

VoiceCommand commandWith(StringMap config, QString type = "open_app")
{
    VoiceCommand c;
    c.id = "c";
    c.actionType = std::move(type);
    c.actionConfig = std::move(config);
    return c;
}

} // namespace

class RecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // ---- JSON forms --------------------------------------------------------------

    void roundTripKeepsExactKeys_data();
    void roundTripKeepsExactKeys();
    void strictDecodingRejects_data();
    void strictDecodingRejects();

    // Chat messages and function calls
    void chatMessageIdentity();
    void functionCallArguments();
    void functionCallDisplayName_data();
    void functionCallDisplayName();

    // Voice commands
    void triggerPhrases_data();
    void triggerPhrases();
    void actionsFallBackToTheShortcutsOwnSlot_data();
    void actionsFallBackToTheShortcutsOwnSlot();
    void encodeActionsRoundTrip();
    void contextPlaceholder_data();
    void contextPlaceholder();
    void voiceCommandEqualityById();

    // Contacts and colours
    void contactDisplayForms_data();
    void contactDisplayForms();
    void contactEqualityAndHash();
    void contactIdsAreFreshRandomUuids();
    void colorFromHex_data();
    void colorFromHex();
};

void RecordsTest::roundTripKeepsExactKeys_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("written"); // the full expected output
    QTest::newRow("chat message") << "ChatMessage" << QByteArray(R"({"role":"user","content":"hi","id":"x"})")
                                  << QByteArray(R"({"content":"hi","role":"user"})");
    QTest::newRow("function call with result")
        << "FunctionCall" << QByteArray(R"({"name":"calculate","arguments":{"x":2},"result":"4","status":"completed"})")
        << QByteArray(R"({"arguments":{"x":2},"name":"calculate","result":"4","status":"completed"})");
    QTest::newRow("function call, null result")
        << "FunctionCall" << QByteArray(R"({"name":"n","arguments":{},"result":null,"status":"pending"})")
        << QByteArray(R"({"arguments":{},"name":"n","status":"pending"})");
    QTest::newRow("voice command")
        << "VoiceCommand" << QByteArray(kVoiceCommand)
        << QByteArray(
               R"({"action_config":{"app":"Mail"},"action_type":"open_app","icon_color":"#007AFF","icon_name":"envelope","id":"c1","is_enabled":true,"match_mode":"exact","sort_order":3,"trigger_phrase":"open mail"})");
    QTest::newRow("catalogue entry")
        << "ActionCatalogEntry"
        << QByteArray(
               R"({"id":"open_app","name":"Open App","description":"d","source":"builtin","icon_name":"app.badge","icon_color":"#FF9500"})")
        << QByteArray(
               R"({"description":"d","icon_color":"#FF9500","icon_name":"app.badge","id":"open_app","name":"Open App","source":"builtin"})");
    QTest::newRow("execute result")
        << "VoiceCommandExecuteResult"
        << QByteArray(R"({"success":true,"result":"ok","icon_name":"i","icon_color":"#000000","action_type":"t"})")
        << QByteArray(R"({"action_type":"t","icon_color":"#000000","icon_name":"i","result":"ok","success":true})");
    QTest::newRow("contact sync response")
        << "ContactSyncResponse" << QByteArray(R"({"success":true,"uploaded":5,"skipped":1,"total":6})")
        << QByteArray(R"({"skipped":1,"success":true,"total":6,"uploaded":5})");
    QTest::newRow("word limit") << "AutoEnterWordLimit" << QByteArray(R"({"atLeast":false,"words":15})")
                                << QByteArray(R"({"atLeast":false,"words":15})");
    QTest::newRow("time day, optionals absent and null")
        << "TimeDayResponse"
        << QByteArray(
               R"({"day":"2026-01-02","active_seconds":60,"blocks":[{"s":1,"e":2,"app":"Mail","site":null}],"apps":[{"app":"Mail","seconds":60}],"building":false,"tz":null})")
        << QByteArray(
               R"({"active_seconds":60,"apps":[{"app":"Mail","seconds":60}],"blocks":[{"app":"Mail","e":2,"s":1}],"building":false,"day":"2026-01-02"})");
    QTest::newRow("time day with analysis")
        << "TimeDayResponse"
        << QByteArray(
               R"({"day":"d","active_seconds":1,"blocks":[],"apps":[],"building":true,"tz":"UTC","analysis":{"summary":"s","tasks":[{"name":"n","category":"c","seconds":4,"days":2}],"wasted":[{"what":"w","why":"y","seconds":5}],"tip":"t"}})")
        << QByteArray(
               R"({"active_seconds":1,"analysis":{"summary":"s","tasks":[{"category":"c","days":2,"name":"n","seconds":4}],"tip":"t","wasted":[{"seconds":5,"what":"w","why":"y"}]},"apps":[],"blocks":[],"building":true,"day":"d","tz":"UTC"})");
    QTest::newRow("time range")
        << "TimeRangeResponse"
        << QByteArray(
               R"({"from":"a","to":"b","active_seconds":9,"days":[{"day":"a","active_seconds":9,"apps":[],"categories":{"work":9}}],"apps":[],"tasks":[],"wasted":[],"categories":{"work":9},"building":false})")
        << QByteArray(
               R"({"active_seconds":9,"apps":[],"building":false,"categories":{"work":9},"days":[{"active_seconds":9,"apps":[],"categories":{"work":9},"day":"a"}],"from":"a","tasks":[],"to":"b","wasted":[]})");
    QTest::newRow("time settings")
        << "TimeSettingsResponse"
        << QByteArray(
               R"({"enabled":true,"titles":false,"shared_with":[{"company_id":"c1"}],"requests":[{"company_id":"c2","name":"Co"}],"admin_of":[{"company_id":"c3","enabled":true}]})")
        << QByteArray(
               R"({"admin_of":[{"company_id":"c3","enabled":true}],"enabled":true,"requests":[{"company_id":"c2","name":"Co"}],"shared_with":[{"company_id":"c1"}],"titles":false})");
    QTest::newRow("time upload") << "TimeUploadResponse"
                                 << QByteArray(R"({"stored":3,"recording":true,"titles":false})")
                                 << QByteArray(R"({"recording":true,"stored":3,"titles":false})");
}

void RecordsTest::roundTripKeepsExactKeys()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, written);
    const QJsonObject out = decoders().value(type)(json::parseObject(input));
    QCOMPARE(QJsonDocument(out).toJson(QJsonDocument::Compact), written);
}

void RecordsTest::strictDecodingRejects_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("chat message without content") << "ChatMessage" << QByteArray(R"({"role":"user"})");
    QTest::newRow("chat message with numeric role") << "ChatMessage" << QByteArray(R"({"role":1,"content":"c"})");
    QTest::newRow("function call without arguments") << "FunctionCall" << QByteArray(R"({"name":"n","status":"s"})");
    QTest::newRow("function call with null arguments")
        << "FunctionCall" << QByteArray(R"({"name":"n","arguments":null,"status":"s"})");
    QTest::newRow("voice command with string is_enabled")
        << "VoiceCommand" << QByteArray(kVoiceCommand).replace("\"is_enabled\":true", "\"is_enabled\":\"true\"");
    QTest::newRow("voice command with numeric config value")
        << "VoiceCommand" << QByteArray(kVoiceCommand).replace("{\"app\":\"Mail\"}", "{\"app\":1}");
    QTest::newRow("voice command without sort_order")
        << "VoiceCommand" << QByteArray(kVoiceCommand).replace("\"sort_order\":3,", "");
    QTest::newRow("voice command with fractional sort_order")
        << "VoiceCommand" << QByteArray(kVoiceCommand).replace("\"sort_order\":3", "\"sort_order\":3.5");
    QTest::newRow("action without id") << "VoiceCommandAction"
                                       << QByteArray(R"({"action_type":"t","action_config":{}})");
    QTest::newRow("catalogue entry without source")
        << "ActionCatalogEntry"
        << QByteArray(R"({"id":"i","name":"n","description":"d","icon_name":"i","icon_color":"c"})");
    QTest::newRow("execute result with null result")
        << "VoiceCommandExecuteResult"
        << QByteArray(R"({"success":true,"result":null,"icon_name":"i","icon_color":"c","action_type":"t"})");
    QTest::newRow("contact sync response without skipped")
        << "ContactSyncResponse" << QByteArray(R"({"success":true,"uploaded":1,"total":1})");
    QTest::newRow("word limit with string words")
        << "AutoEnterWordLimit" << QByteArray(R"({"atLeast":true,"words":"3"})");
    QTest::newRow("time upload without titles")
        << "TimeUploadResponse" << QByteArray(R"({"stored":1,"recording":true})");
    QTest::newRow("time range without building")
        << "TimeRangeResponse"
        << QByteArray(
               R"({"from":"a","to":"b","active_seconds":9,"days":[],"apps":[],"tasks":[],"wasted":[],"categories":{}})");
    QTest::newRow("time range with string category seconds")
        << "TimeRangeResponse"
        << QByteArray(
               R"({"from":"a","to":"b","active_seconds":9,"days":[],"apps":[],"tasks":[],"wasted":[],"categories":{"w":"9"},"building":false})");
    QTest::newRow("time day block without app")
        << "TimeDayResponse"
        << QByteArray(R"({"day":"d","active_seconds":1,"blocks":[{"s":1,"e":2}],"apps":[],"building":true})");
    QTest::newRow("admin workspace without enabled")
        << "TimeSettingsResponse"
        << QByteArray(
               R"({"enabled":true,"titles":false,"shared_with":[],"requests":[],"admin_of":[{"company_id":"c"}]})");
}

void RecordsTest::strictDecodingRejects()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, input);
    QVERIFY(decoders().contains(type));
    QVERIFY_THROWS_EXCEPTION(json::DecodingError, decoders().value(type)(json::parseObject(input)));
}

void RecordsTest::chatMessageIdentity()
{
    const QJsonObject o = parse(R"({"role":"user","content":"hello"})");
    const ChatMessage a = ChatMessage::fromJson(o);
    const ChatMessage b = ChatMessage::fromJson(o);
    QVERIFY(a != b); // each read makes its own id
    QVERIFY(qAbs(a.timestamp.secsTo(QDateTime::currentDateTime())) < 60);

    ChatMessage c = a;
    c.role = "assistant";
    c.timestamp = c.timestamp.addDays(-1);
    QVERIFY(c == a);
    c.content = "other";
    QVERIFY(c != a);
}

void RecordsTest::functionCallArguments()
{
    const FunctionCall call = FunctionCall::fromJson(parse(
        R"({"name":"f","status":"completed","arguments":{"s":"text","numeral":"42","i":3,"d":0.5,"b":true,"n":null,"a":[1],"o":{"k":1}}})"));
    QCOMPARE(call.arguments.size(), 5);
    QCOMPARE(call.arguments["s"], QVariant(QString("text")));
    QCOMPARE(call.arguments["numeral"].typeId(), int(QMetaType::QString));
    QCOMPARE(call.arguments["i"].typeId(), int(QMetaType::LongLong));
    QCOMPARE(call.arguments["i"].toLongLong(), 3);
    QCOMPARE(call.arguments["d"].typeId(), int(QMetaType::Double));
    QCOMPARE(call.arguments["d"].toDouble(), 0.5);
    QCOMPARE(call.arguments["b"], QVariant(true));
    QVERIFY(!call.result);

    // Values the JSON form cannot hold are left out when writing.
    FunctionCall built = call;
    built.arguments.insert("list", QVariantList{1, 2});
    const QJsonObject args = built.toJson().value("arguments").toObject();
    QCOMPARE(sortedKeys(args), (QStringList{"b", "d", "i", "numeral", "s"}));
    QCOMPARE(args.value("i").toVariant().typeId(), int(QMetaType::LongLong));
}

void RecordsTest::functionCallDisplayName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    QTest::newRow("weather") << "get_current_weather" << QString::fromUtf8("\xF0\x9F\x8C\xA4\xEF\xB8\x8F Weather");
    QTest::newRow("search") << "search_web" << QString::fromUtf8("\xF0\x9F\x94\x8D Web Search");
    QTest::newRow("time") << "get_current_time" << QString::fromUtf8("\xF0\x9F\x95\x90 Time");
    QTest::newRow("calculate") << "calculate" << QString::fromUtf8("\xF0\x9F\xA7\xAE Calculate");
    QTest::newRow("call") << "call_phone_number" << QString::fromUtf8("\xF0\x9F\x93\x9E Call");
    QTest::newRow("other case gets the gear") << "Calculate" << QString::fromUtf8("\xE2\x9A\x99\xEF\xB8\x8F Calculate");
    QTest::newRow("empty name") << "" << QString::fromUtf8("\xE2\x9A\x99\xEF\xB8\x8F ");
}

void RecordsTest::functionCallDisplayName()
{
    QFETCH(QString, name);
    QFETCH(QString, label);
    FunctionCall call;
    call.name = name;
    QCOMPARE(call.displayName(), label);
}

void RecordsTest::triggerPhrases_data()
{
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("two phrases, trailing bars")
        << "open mail |  check mail||" << QStringList{"open mail", "check mail"};
    QTest::newRow("leading bar and blank piece") << "|a| \t |a" << QStringList{"a", "a"};
    QTest::newRow("spaces only") << "   " << QStringList{};
}

void RecordsTest::triggerPhrases()
{
    QFETCH(QString, phrase);
    QFETCH(QStringList, expected);
    VoiceCommand c;
    c.triggerPhrase = phrase;
    QCOMPARE(c.triggerPhrases(), expected);
}

void RecordsTest::actionsFallBackToTheShortcutsOwnSlot_data()
{
    QTest::addColumn<StringMap>("config");
    QTest::addColumn<StringMap>("expectedConfig");
    QTest::newRow("empty config") << StringMap{} << StringMap{};
    QTest::newRow("no chain") << StringMap{{"app", "Mail"}} << StringMap{{"app", "Mail"}};
    QTest::newRow("empty chain") << StringMap{{"_actions", "[]"}, {"app", "Mail"}} << StringMap{{"app", "Mail"}};
    QTest::newRow("invalid chain") << StringMap{{"_actions", "[{"}, {"k", "v"}} << StringMap{{"k", "v"}};
    QTest::newRow("chain element without id")
        << StringMap{{"_actions", R"([{"action_type":"t","action_config":{}}])"}} << StringMap{};
}

void RecordsTest::actionsFallBackToTheShortcutsOwnSlot()
{
    QFETCH(StringMap, config);
    QFETCH(StringMap, expectedConfig);
    const QList<VoiceCommandAction> actions = commandWith(config).actions();
    QCOMPARE(actions.size(), 1);
    QCOMPARE(actions[0].actionType, QString("open_app"));
    QCOMPARE(actions[0].actionConfig, expectedConfig);
    QVERIFY(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                .match(actions[0].id)
                .hasMatch());
}

void RecordsTest::encodeActionsRoundTrip()
{
    QCOMPARE(VoiceCommand::encodeActions({}), (std::pair<QString, StringMap>{}));
    const VoiceCommandAction one("open_app", {{"app", "Mail"}});
    QCOMPARE(VoiceCommand::encodeActions({one}), (std::pair<QString, StringMap>{"open_app", {{"app", "Mail"}}}));

    const QList<VoiceCommandAction> chain{one, VoiceCommandAction("type_text", {{"text", "hi"}}),
                                          VoiceCommandAction("X1", "press_key", {{"key", "return"}})};
    const auto [type, config] = VoiceCommand::encodeActions(chain);
    QCOMPARE(type, QString("open_app"));
    QCOMPARE(config.keys(), QStringList{"_actions"});
    QCOMPARE(commandWith(config, type).actions(), chain);
}

void RecordsTest::contextPlaceholder_data()
{
    QTest::addColumn<StringMap>("config");
    QTest::addColumn<bool>("uses");
    const auto chain = [](StringMap second) {
        return VoiceCommand::encodeActions({VoiceCommandAction("a", {{"x", "plain"}}), VoiceCommandAction("b", second)})
            .second;
    };
    QTest::newRow("in own config") << StringMap{{"url", "https://s?q={{context}}"}} << true;
    QTest::newRow("in second step") << chain({{"url", "q={{context}}"}}) << true;
    QTest::newRow("key only") << chain({{"{{context}}", "v"}}) << false;
    QTest::newRow("other letter case") << StringMap{{"url", "{{Context}}"}} << false;
    QTest::newRow("invalid chain not searched") << StringMap{{"_actions", "[{{context}}"}} << false;
}

void RecordsTest::contextPlaceholder()
{
    QFETCH(StringMap, config);
    QFETCH(bool, uses);
    QCOMPARE(commandWith(config).usesContextPlaceholder(), uses);
}

void RecordsTest::voiceCommandEqualityById()
{
    VoiceCommand a = VoiceCommand::fromJson(parse(kVoiceCommand));
    VoiceCommand b;
    b.id = a.id;
    QVERIFY(a == b);
    b.id = "other";
    QVERIFY(!(a == b));
}

void RecordsTest::contactDisplayForms_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("org");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("initials");
    QTest::addColumn<QString>("formatted");
    QTest::newRow("nameless") << ""
                              << ""
                              << "   "
                              << "  "
                              << "Unnamed Contact"
                              << ""
                              << "No phone number";
    QTest::newRow("first name only") << "Ann"
                                     << ""
                                     << ""
                                     << "(555) 010-2000"
                                     << "Ann"
                                     << "A"
                                     << "(555) 010-2000";
    QTest::newRow("last name only") << ""
                                    << "lee"
                                    << "Co"
                                    << "+1 555-010-2000"
                                    << "lee"
                                    << "L"
                                    << "+1 (555) 010-2000";
    QTest::newRow("organisation, blank first name kept") << " "
                                                         << ""
                                                         << " Acme "
                                                         << "555 0100"
                                                         << "Acme"
                                                         << " "
                                                         << "555 0100";
    QTest::newRow("accented and emoji initials")
        << QString::fromUtf8("e\xCC\x81lise") << QString::fromUtf8("\xF0\x9F\x98\x80x") << ""
        << " 22345678901 " << QString::fromUtf8("e\xCC\x81lise \xF0\x9F\x98\x80x")
        << QString::fromUtf8("E\xCC\x81\xF0\x9F\x98\x80") << " 22345678901 ";
    QTest::newRow("twelve digits kept as stored") << "A"
                                                  << "B"
                                                  << ""
                                                  << "+44 20 7946 0958"
                                                  << "A B"
                                                  << "AB"
                                                  << "+44 20 7946 0958";
    QTest::newRow("ten non-ASCII digits")
        << "A"
        << ""
        << "" << QString::fromUtf8("\xD9\xA5\xD9\xA5\xD9\xA5\xD9\xA1\xD9\xA2\xD9\xA3\xD9\xA4\xD9\xA5\xD9\xA6\xD9\xA7")
        << "A"
        << "A"
        << QString::fromUtf8("(\xD9\xA5\xD9\xA5\xD9\xA5) \xD9\xA1\xD9\xA2\xD9\xA3-\xD9\xA4\xD9\xA5\xD9\xA6\xD9\xA7");
}

void RecordsTest::contactDisplayForms()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, org);
    QFETCH(QString, phone);
    QFETCH(QString, displayName);
    QFETCH(QString, initials);
    QFETCH(QString, formatted);
    ContactInfo c;
    c.firstName = first;
    c.lastName = last;
    c.organizationName = org;
    c.phoneNumber = phone;
    QCOMPARE(c.displayName(), displayName);
    QCOMPARE(c.initials(), initials);
    QCOMPARE(c.formattedPhoneNumber(), formatted);
    QCOMPARE(c.phoneNumbers(), phone.trimmed().isEmpty() ? QStringList() : QStringList{phone.trimmed()});
}

void RecordsTest::contactEqualityAndHash()
{
    ContactInfo a;
    a.firstName = "Ann";
    ContactInfo b = a;
    QVERIFY(a == b);
    QCOMPARE(qHash(a), qHash(b));
    b.id = QUuid::createUuid();
    QVERIFY(a != b);
    QCOMPARE(QSet<ContactInfo>({a, b, a}).size(), 2);
}

void RecordsTest::contactIdsAreFreshRandomUuids()
{
    QSet<QUuid> ids;
    for (int i = 0; i < 2000; ++i) {
        const ContactInfo c;
        QCOMPARE(c.id.version(), QUuid::Random);
        QCOMPARE(c.id.variant(), QUuid::DCE);
        ids.insert(c.id);
    }
    QCOMPARE(ids.size(), 2000);
    // Every one of the random bits varies.
    QByteArray anded(16, char(0xFF)), ored(16, 0);
    for (const QUuid &id : std::as_const(ids)) {
        const QByteArray bytes = id.toRfc4122();
        for (int b = 0; b < 16; ++b) {
            anded[b] = char(anded[b] & bytes[b]);
            ored[b] = char(ored[b] | bytes[b]);
        }
    }
    QCOMPARE(QUuid::fromRfc4122(anded), QUuid("{00000000-0000-4000-8000-000000000000}"));
    QCOMPARE(QUuid::fromRfc4122(ored), QUuid("{ffffffff-ffff-4fff-bfff-ffffffffffff}"));
}

void RecordsTest::colorFromHex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<QColor>>("expected");
    const std::optional<QColor> blue = QColor::fromRgb(0x00, 0x7A, 0xFF);
    const std::optional<QColor> none;
    QTest::newRow("with #") << "#007AFF" << blue;
    QTest::newRow("without #, lower case, blanks") << "  007aff\n" << blue;
    QTest::newRow("shorthand") << "#07F" << none;
    QTest::newRow("with alpha") << "#007AFFCC" << none;
    QTest::newRow("two #") << "##007AFF" << none;
    QTest::newRow("not hexadecimal") << "#00GAFF" << none;
    QTest::newRow("signed digits") << "+07AFF" << none;
}

void RecordsTest::colorFromHex()
{
    QFETCH(QString, text);
    QFETCH(std::optional<QColor>, expected);
    const std::optional<QColor> color = ::colorFromHex(text);
    QCOMPARE(color.has_value(), expected.has_value());
    if (expected) {
        QCOMPARE(color->rgba(), expected->rgba());
        QCOMPARE(color->alpha(), 255);
    }
}

VANTORIX_TEST(RecordsTest)
#include "tst_Records.moc"
