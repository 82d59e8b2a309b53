// The classifier's answers as the router accepts them: a choice must be one
// of the offered options with a distribution over exactly those options that
// adds up to 1 and peaks at the choice; the probability answer and the words
// of an utterance.

#include "voicecommands/OrvelRouterError.h"
#include "voicecommands/TallyformAnswers.h"

#include "support/TestRunner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

class TallyformAnswersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parseChoice_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("error"); // empty: accepted
        const auto row = [](const char *name, const char *json, const char *error) {
            QTest::newRow(name) << QByteArray(json) << QString::fromLatin1(error);
        };
        row("valid", R"({"choice":"a","probabilities":{"a":0.7,"b":0.3},"confidence":0.8})", "");
        row("sum 0.985 passes", R"({"choice":"a","probabilities":{"a":0.685,"b":0.3},"confidence":1})", "");
        row("sum 0.98 fails", R"({"choice":"a","probabilities":{"a":0.68,"b":0.3},"confidence":1})",
            "inconsistent probabilities");
        row("5e-7 below the peak passes",
            R"({"choice":"a","probabilities":{"a":0.4999995,"b":0.5000005},"confidence":1})", "");
        row("1e-5 below the peak fails", R"({"choice":"a","probabilities":{"a":0.49999,"b":0.50001},"confidence":1})",
            "inconsistent probabilities");
        row("extra key", R"({"choice":"a","probabilities":{"a":0.7,"b":0.2,"c":0.1},"confidence":1})",
            "choice outside offered options");
        row("missing key", R"({"choice":"a","probabilities":{"a":1},"confidence":1})",
            "choice outside offered options");
        row("choice not offered", R"({"choice":"c","probabilities":{"a":0.5,"b":0.5},"confidence":1})",
            "choice outside offered options");
        row("probability 1.2", R"({"choice":"a","probabilities":{"a":1.2,"b":-0.2},"confidence":1})",
            "inconsistent probabilities");
        row("confidence 1.2", R"({"choice":"a","probabilities":{"a":0.7,"b":0.3},"confidence":1.2})",
            "inconsistent probabilities");
        row("probability as text", R"({"choice":"a","probabilities":{"a":"0.7","b":0.3},"confidence":1})",
            "malformed choice");
        row("no confidence", R"({"choice":"a","probabilities":{"a":0.7,"b":0.3}})", "malformed choice");
        row("not an object", R"("a")", "malformed choice");
    }
    void parseChoice()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, error);
        const QJsonValue value = QJsonDocument::fromJson("[" + answer + "]").array().at(0);
        try {
            const ChoiceAnswer parsed = tallyformanswers::parseChoice(value, {"a", "b", "b"});
            QVERIFY2(error.isEmpty(), "accepted an answer that breaks the rules");
            QCOMPARE(parsed.choice, QStringLiteral("a"));
        } catch (const OrvelRouterError &e) {
            QCOMPARE(e.kind(), OrvelRouterError::Kind::invalidResponse);
            QCOMPARE(e.message(), error);
        }
    }

    void parseChoiceOfAbsentAnswer()
    {
        try {
            tallyformanswers::parseChoice(QJsonValue(QJsonValue::Undefined), {"a"});
            QFAIL("an absent answer was accepted");
        } catch (const OrvelRouterError &e) {
            QCOMPARE(e.description(), QStringLiteral("Invalid Tallyform response: malformed choice"));
        }
    }

    void parseProbability_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<double>("expected"); // -1: none
        QTest::newRow("0.7") << QByteArray(R"({"likelihood":0.7})") << 0.7;
        QTest::newRow("1") << QByteArray(R"({"likelihood":1})") << 1.0;
        QTest::newRow("1.2") << QByteArray(R"({"likelihood":1.2})") << -1.0;
        QTest::newRow("string") << QByteArray(R"({"likelihood":"0.7"})") << -1.0;
        QTest::newRow("missing") << QByteArray(R"({})") << -1.0;
    }
    void parseProbability()
    {
        QFETCH(QByteArray, answer);
        QFETCH(double, expected);
        const auto p = tallyformanswers::parseProbability(QJsonDocument::fromJson(answer).object());
        QCOMPARE(p.value_or(-1), expected);
    }

    void words()
    {
        QCOMPARE(tallyformanswers::words(QString::fromUtf8("new note: “groceries”, please!")),
                 (QStringList{"new", "note", "groceries", "please"}));
        QCOMPARE(tallyformanswers::words(QStringLiteral(" a\n\tb ... ")), (QStringList{"a", "b"}));
    }

    void httpErrorDescription()
    {
        const QByteArray body(500, 'x');
        QCOMPARE(OrvelRouterError::http(404, body).description(),
                 QStringLiteral("Tallyform returned HTTP 404: ") + QString(200, QLatin1Char('x')));
        QCOMPARE(OrvelRouterError::http(500, QByteArray("\xff\xfe")).description(),
                 QStringLiteral("Tallyform returned HTTP 500: "));
    }
};

VANTORIX_TEST(TallyformAnswersTest)
#include "tst_TallyformAnswers.moc"
