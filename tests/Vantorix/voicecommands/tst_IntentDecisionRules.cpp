// From the classifier's answers to a decision, and whether it is executed:
// which answers end a classification, which only leave a field empty, the
// text typed after a menu command, the thresholds. Also the shape of the
// request those answers come back for.

#include "voicecommands/IntentDecisionRules.h"
#include "voicecommands/OrvelRouterError.h"
#include "voicecommands/TallyformRequestBody.h"

#include "platform/UserDefaults.h"

#include "support/TestRunner.h"

#include <QJsonArray>
#include <QTest>

namespace {

QJsonObject choice(const QString &chosen, const QStringList &options, double p = 0.9)
{
    QJsonObject probabilities;
    const double rest = options.size() > 1 ? (1 - p) / double(options.size() - 1) : 0;
    for (const QString &o : options)
        probabilities.insert(o, o == chosen ? (options.size() > 1 ? p : 1.0) : rest);
    return QJsonObject{{"choice", chosen}, {"probabilities", probabilities}, {"confidence", 0.9}};
}

const QStringList kIntents{"dictation", "open_app", "browser", "shortcut", "system", "app_action", "show_actions"};

QStringList systemOptions()
{
    QStringList o;
    for (SystemAction a : systemaction::all())
        o << systemaction::rawValue(a);
    return o << "NONE";
}

intentdecision::Inputs inputs(const QString &utterance, QStringList apps = {})
{
    intentdecision::Inputs in;
    in.utterance = utterance;
    in.context.frontmostApp = "Text Editor";
    in.apps = apps;
    return in;
}

// The value at a path of object keys.
QJsonValue at(const QJsonObject &o, const QStringList &path)
{
    QJsonValue v = o;
    for (const QString &k : path)
        v = v.toObject().value(k);
    return v;
}

QJsonObject addressed(double p)
{
    return QJsonObject{{"likelihood", p}};
}

} // namespace

class IntentDecisionRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openAppTarget()
    {
        const QStringList apps{"Calculator", "Terminal"};
        QJsonObject answers{{"intent", choice("open_app", kIntents)},
                            {"addressed_to_computer", addressed(0.95)},
                            {"app_target", choice("Calculator", QStringList(apps) << "NONE", 0.8)}};
        VoiceRouteDecision d = intentdecision::decide(answers, inputs("open calculator", apps));
        QCOMPARE(d.intent, VoiceIntent::openApp);
        QCOMPARE(d.appName, std::optional<QString>("Calculator"));
        QCOMPARE(d.appProbability, 0.8);
        QVERIFY(d.shouldAct(0.6));

        answers["app_target"] = choice("NONE", QStringList(apps) << "NONE");
        d = intentdecision::decide(answers, inputs("open calculator", apps));
        QVERIFY(!d.appName);
        QVERIFY(!d.shouldAct(0.6));
    }

    void answersThatEndTheClassification_data()
    {
        QTest::addColumn<QJsonObject>("answers");
        QTest::addColumn<QStringList>("apps");
        QTest::newRow("open_app with no candidates")
            << QJsonObject{{"intent", choice("open_app", kIntents)}} << QStringList{};
        QTest::newRow("system without its answer")
            << QJsonObject{{"intent", choice("system", kIntents)}} << QStringList{};
        QTest::newRow("intent not offered (agent)")
            << QJsonObject{{"intent", choice("agent", QStringList(kIntents) << "agent")}} << QStringList{};
    }
    void answersThatEndTheClassification()
    {
        QFETCH(QJsonObject, answers);
        QFETCH(QStringList, apps);
        QVERIFY_THROWS_EXCEPTION(OrvelRouterError, intentdecision::decide(answers, inputs("open it", apps)));
    }

    void systemNoneIsNotExecuted()
    {
        const QJsonObject answers{{"intent", choice("system", kIntents)},
                                  {"addressed_to_computer", addressed(0.9)},
                                  {"system_action", choice("NONE", systemOptions())}};
        const VoiceRouteDecision d = intentdecision::decide(answers, inputs("do the thing"));
        QVERIFY(!d.systemAction);
        QCOMPARE(d.systemProbability, 0.0);
        QVERIFY(!d.shouldAct(0.6));
    }

    void targetApplication_data()
    {
        QTest::addColumn<QJsonValue>("actionApp");
        QTest::addColumn<QString>("expected");
        const QStringList options{"FRONTMOST", "Text Editor", "Terminal"};
        QTest::newRow("another app") << QJsonValue(choice("Terminal", options, 0.8)) << "Terminal";
        QTest::newRow("the frontmost one itself") << QJsonValue(choice("Text Editor", options, 0.8)) << "";
        QTest::newRow("another at 0.49") << QJsonValue(choice("Terminal", options, 0.49)) << "";
        QTest::newRow("invalid answer") << QJsonValue(QStringLiteral("Terminal")) << "";
    }
    void targetApplication()
    {
        QFETCH(QJsonValue, actionApp);
        QFETCH(QString, expected);
        const QJsonObject answers{{"intent", choice("browser", kIntents)},
                                  {"addressed_to_computer", addressed(0.9)},
                                  {"action_app", actionApp}};
        const VoiceRouteDecision d = intentdecision::decide(answers,
                                                            inputs("search in terminal", {"Text Editor", "Terminal"}));
        QCOMPARE(d.targetApp.value_or(QString()), expected);
    }

    void contentAfterMenuCommand_data()
    {
        QTest::addColumn<double>("noneProbability");
        QTest::addColumn<QString>("expected");
        QTest::newRow("NONE at 0.1") << 0.1 << "Ideas";
        QTest::newRow("NONE at 0.5") << 0.5 << "";
    }
    void contentAfterMenuCommand()
    {
        QFETCH(double, noneProbability);
        QFETCH(QString, expected);
        const QString utterance = "make a new document called ideas";
        QJsonObject probabilities{{"1", 0.0}, {"2", 0.0}, {"3", 0.0}, {"4", 0.0}};
        probabilities.insert("5", 1 - noneProbability);
        probabilities.insert("NONE", noneProbability);
        const QJsonObject content{
            {"choice", noneProbability >= 0.5 ? "NONE" : "5"}, {"probabilities", probabilities}, {"confidence", 0.9}};
        AppMenuAction newDoc{{"File", "New"}, QString::fromUtf8("File › New"), {}, {}};
        QJsonObject answers{{"intent", choice("app_action", kIntents)},
                            {"addressed_to_computer", addressed(0.9)},
                            {"menu_item", choice(newDoc.path, {newDoc.path, "NONE"})},
                            {"content_start", content}};
        intentdecision::Inputs in = inputs(utterance);
        in.menuActions = {newDoc};
        const VoiceRouteDecision d = intentdecision::decide(answers, in);
        QCOMPARE(d.menuAction, std::optional<AppMenuAction>(newDoc));
        QCOMPARE(d.contentToType.value_or(QString()), expected);
        QVERIFY(d.shouldAct(0.6));
    }

    void clipboardPhrases()
    {
        std::optional<QString> clipboard = QStringLiteral("  pasted text \n");
        const auto read = [&clipboard] { return clipboard; };
        QCOMPARE(intentdecision::contentText({"that"}, read), std::optional<QString>("pasted text"));
        QCOMPARE(intentdecision::contentText({"the", "clipboard"}, read), std::optional<QString>("pasted text"));
        clipboard = QString();
        QCOMPARE(intentdecision::contentText({"that"}, read), std::nullopt);
        QCOMPARE(intentdecision::contentText({"groceries", "list"}, read), std::optional<QString>("Groceries list"));
        QCOMPARE(intentdecision::contentText({}, read), std::nullopt);
    }

    void actionThreshold_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("expected");
        QTest::newRow("absent") << QVariant() << 0.6;
        QTest::newRow("0.1") << QVariant(0.1) << 0.3;
        QTest::newRow("0.99") << QVariant(0.99) << 0.95;
        QTest::newRow("0.7") << QVariant(0.7) << 0.7;
        QTest::newRow("a string") << QVariant(QStringLiteral("0.9")) << 0.6;
    }
    void actionThreshold()
    {
        QFETCH(QVariant, stored);
        QFETCH(double, expected);
        UserDefaults defaults;
        if (stored.isValid())
            defaults.set(QStringLiteral("orvelActionThreshold"), stored);
        QCOMPARE(intentdecision::actionThreshold(defaults), expected);
    }

    void shouldAct_data()
    {
        QTest::addColumn<int>("intent");
        QTest::addColumn<double>("p");
        QTest::addColumn<double>("addressed");
        QTest::addColumn<bool>("target");
        QTest::addColumn<bool>("agentEnabled");
        QTest::addColumn<bool>("expected");
        QTest::newRow("dictation") << int(VoiceIntent::dictation) << 1.0 << 1.0 << true << true << false;
        QTest::newRow("below threshold") << int(VoiceIntent::browser) << 0.59 << 1.0 << true << true << false;
        QTest::newRow("not addressed") << int(VoiceIntent::browser) << 0.9 << 0.49 << true << true << false;
        QTest::newRow("browser") << int(VoiceIntent::browser) << 0.6 << 0.5 << false << true << true;
        QTest::newRow("open app without app") << int(VoiceIntent::openApp) << 0.9 << 0.9 << false << true << false;
        QTest::newRow("agent switched off") << int(VoiceIntent::agent) << 0.9 << 0.9 << false << false << false;
        QTest::newRow("agent") << int(VoiceIntent::agent) << 0.9 << 0.9 << false << true << true;
        QTest::newRow("app action with target app")
            << int(VoiceIntent::appAction) << 0.9 << 0.9 << true << true << true;
        QTest::newRow("app action with neither") << int(VoiceIntent::appAction) << 0.9 << 0.9 << false << true << false;
    }
    void shouldAct()
    {
        QFETCH(int, intent);
        QFETCH(double, p);
        QFETCH(double, addressed);
        QFETCH(bool, target);
        QFETCH(bool, agentEnabled);
        QFETCH(bool, expected);
        VoiceRouteDecision d;
        d.intent = VoiceIntent(intent);
        d.intentProbability = p;
        d.addressedToComputer = addressed;
        if (target)
            d.targetApp = QStringLiteral("Terminal");
        QCOMPARE(d.shouldAct(0.6, agentEnabled), expected);
    }

    void requestQuestionsFollowTheLists()
    {
        VoiceRouteContext context{"Text Editor", "org.gnome.TextEditor", false, QString()};
        QJsonObject body = tallyformbody::classification("orvel-latest", "new", context, {}, {}, {"File › New"});
        QJsonObject questions = body["questions"].toObject();
        QVERIFY(!questions.contains("content_start")); // one word
        QVERIFY(questions.contains("menu_item"));
        QVERIFY(!questions.contains("app_target"));
        QVERIFY(!body["state"].toObject().contains("previous_utterance"));

        context.previousUtterance = "open terminal";
        body = tallyformbody::classification("m", "new note groceries", context, {"Terminal"}, {}, {});
        questions = body["questions"].toObject();
        const QJsonObject state = body["state"].toObject();
        QCOMPARE(state["previous_utterance"].toString(), QStringLiteral("open terminal"));
        QCOMPARE(state["frontmost_app_menu_commands_available"].toInt(), 0);
        QVERIFY(!questions.contains("menu_item"));
        QVERIFY(!questions.contains("content_start"));
        QCOMPARE(at(questions, {"intent", "criteria", "app_action", "available_commands"}).toString(),
                 QStringLiteral("No menu commands were read from the frontmost app, so this intent cannot apply."));
        QCOMPARE(at(questions, {"app_target", "criteria"}).toObject().keys(), (QStringList{"NONE", "Terminal"}));
        QCOMPARE(at(questions, {"action_app", "criteria"}).toObject().keys(), (QStringList{"FRONTMOST", "Terminal"}));
        QCOMPARE(at(questions, {"intent", "criteria"}).toObject().keys().size(), 7);
        QCOMPARE(at(questions, {"system_action", "criteria"}).toObject().size(), 19);
        QCOMPARE(tallyformbody::contentStartOptions(3), (QStringList{"1", "2", "NONE"}));
    }
};

VANTORIX_TEST(IntentDecisionRulesTest)
#include "tst_IntentDecisionRules.moc"
