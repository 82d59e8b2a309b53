#include "support/TestRunner.h"

#include "insertion/core/DictationTextRules.h"
#include "pipeline/DictionaryPayload.h"

#include "platform/UserDefaults.h"

#include <QTest>

namespace {
DictionaryEntry word(const QString &w)
{
    return {{"word", w}};
}
const QList<DictionaryEntry> kSymbols = {word("slash"), word("dot"), word("dash")};
}

class DictionaryPayloadTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptySourcesGiveTheSymbolWords()
    {
        UserDefaults defaults;
        DictionaryPayload payload;
        const auto entries = payload.build({}, {}, defaults);
        QCOMPARE(entries, kSymbols);
        QCOMPARE(DictionaryPayload::toJSONString(entries),
                 QStringLiteral(R"([{"word":"slash"},{"word":"dot"},{"word":"dash"}])"));
    }

    void badStoredTextIsParsedOnce_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::newRow("object") << R"({"word":"x"})";
        QTest::newRow("not json") << "[{";
        QTest::newRow("non-string value") << R"([{"id":"1","word":"x","n":3}])";
        QTest::newRow("array of strings") << R"(["x"])";
    }
    void badStoredTextIsParsedOnce()
    {
        QFETCH(QString, raw);
        UserDefaults defaults;
        DictionaryPayload payload;
        QCOMPARE(payload.build(raw, {}, defaults), kSymbols);
        QCOMPARE(payload.build(raw, {}, defaults), kSymbols);
        QCOMPARE(payload.parseCount(), 1);
        payload.build(R"([{"id":"1","word":"Zed"}])", {}, defaults);
        QCOMPARE(payload.parseCount(), 2);
    }

    void sourcesInOrder()
    {
        UserDefaults defaults;
        defaults.setBool("sendToChatGPTEnabled", true);
        defaults.setBool("sendToClaudeEnabled", true);
        defaults.setBool("sendToClaudeCodeEnabled", true);
        const QString raw = R"([{"id":"1","word":"Kubernetes","shortcut":"deploy the app"},
                                {"id":"2","word":"gRPC","shortcut":"https://example.com"}])";
        DictionaryPayload payload;
        const auto entries = payload.build(raw, {word("open notes")}, defaults);
        QCOMPARE(entries.size(), 2 + 1 + 3 + 1 + 3);
        QCOMPARE(entries.at(0).value("shortcut"), QStringLiteral("deploy the app"));
        QCOMPARE(entries.at(2), word("deploy the app"));
        QCOMPARE(entries.mid(3, 3), kSymbols);
        QCOMPARE(entries.at(6), word("open notes"));
        QCOMPARE(DictionaryPayload::words(entries).mid(7), (QStringList{"ChatGPT", "Claude", "Claude Code"}));
        QCOMPARE(DictionaryPayload::words(entries).mid(0, 2), (QStringList{"Kubernetes", "gRPC"}));
    }

    void knownTargetNamesAreNotRepeated()
    {
        UserDefaults defaults;
        defaults.setBool("sendToClaudeEnabled", true);
        defaults.setBool("sendToChatGPTEnabled", true);
        DictionaryPayload payload;
        const auto entries = payload.build(R"([{"id":"1","word":"cLaUdE"}])", {word("CHATGPT")}, defaults);
        QCOMPARE(DictionaryPayload::words(entries), (QStringList{"cLaUdE", "slash", "dot", "dash", "CHATGPT"}));
    }

    void speakableShortcuts_data()
    {
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<bool>("speakable");
        QTest::newRow("two words") << "send it" << true;
        QTest::newRow("five words") << "one two three four five" << true;
        QTest::newRow("six words") << "one two three four five six" << false;
        QTest::newRow("too long") << QString(61, 'a') << false;
        QTest::newRow("line break") << "send\nit" << false;
        QTest::newRow("url") << "https://x.y" << false;
        QTest::newRow("www") << "WWW.example.com" << false;
        QTest::newRow("no letter") << "12 34" << false;
    }
    void speakableShortcuts()
    {
        QFETCH(QString, phrase);
        QFETCH(bool, speakable);
        QCOMPARE(DictationTextRules::isSpeakableShortcut(phrase), speakable);
    }

    void vocabularySkipsSecretsAndDuplicates()
    {
        // Speakable single words that the clipboard's classifier labels as an
        // API key and as a password stay out of the spoken phrases.
        const QList<DictionaryEntry> entries = {
            {{"word", "Alpha"}, {"shortcut", "  Say Hello "}},
            {{"word", "Beta"}, {"shortcut", "say hello"}},
            {{"word", "Gamma"}, {"shortcut", "sk-proj-Ab12Cd34Ef56Gh78"}},
            {{"word", "Epsilon"}, {"shortcut", "my password"}},
            {{"word", "Delta"}, {"shortcut", "alpha"}},
            {{"word", "Zeta"}, {"shortcut", "ship it"}},
        };
        QCOMPARE(DictationTextRules::vocabulary(entries), (QList<DictionaryEntry>{word("Say Hello"), word("ship it")}));
    }
};

VANTORIX_TEST(DictionaryPayloadTest)
#include "tst_DictionaryPayload.moc"
