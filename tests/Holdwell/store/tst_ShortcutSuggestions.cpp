// Words and shortcuts proposed from the usage counts: which texts qualify,
// the phrases each kind tries, how the taken phrases push later ones to their
// next phrase, and the tracker's own list (hidden, existing, secrets).

#include "Holdwell/store/ShortcutSuggestions.h"
#include "Holdwell/store/ClipboardUsageTracker.h"
#include "Holdwell/store/core/ClipboardSecrets.h"

#include "platform/linux/EnchantSpellChecker.h"
#include "platform/memory/MemorySpellChecker.h"

#include "support/TestRunner.h"

#include <QTemporaryDir>
#include <QTest>

using namespace ShortcutSuggestions;

namespace {

Usage usage(const QString &text, int copies, int pastes = 0, int days = 1, int minutesAgo = 0)
{
    return {text, copies, pastes, days, QDateTime::fromSecsSinceEpoch(1'800'000'000 - minutesAgo * 60), {}};
}

QStringList triggers(const QList<ClipboardShortcutSuggestion> &list)
{
    QStringList t;
    for (const auto &s : list)
        t << s.triggerPhrase;
    return t;
}

const MemorySpellChecker &spelling()
{
    static const MemorySpellChecker checker{{"Zorblatt", "ZorbTech"}};
    return checker;
}

QList<ClipboardShortcutSuggestion> suggest(const QList<Usage> &usages, const QList<DictionaryEntryTexts> &existing = {},
                                           int limit = 12)
{
    return build(
        usages, existing, [](const QString &) { return false; }, limit, &spelling());
}

} // namespace

class ShortcutSuggestionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One record at a time: whether it is offered, and with which phrase.
    void oneRecord_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("pastes");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("trigger"); // "" nothing offered
        QTest::newRow("one copy") << "Zorblatt Industries" << 1 << 0 << 1 << "";
        QTest::newRow("copy and paste: word") << "Zorblatt Industries" << 1 << 1 << 1 << "Zorblatt Industries";
        QTest::newRow("capital inside a word") << "ZorbTech" << 2 << 0 << 1 << "ZorbTech";
        QTest::newRow("common words") << "good morning team" << 9 << 0 << 5 << "";
        QTest::newRow("e-mail") << "jane.doe@mail.acme.co.uk" << 1 << 1 << 1 << "Jane Email";
        QTest::newRow("generic mailbox") << "info@acme.co.uk" << 2 << 0 << 1 << "Acme Email";
        QTest::newRow("phone") << "+44 20 7946 0958" << 2 << 0 << 1 << "Phone Number";
        QTest::newRow("link 5 times") << "https://github.com/zorb/releases" << 5 << 0 << 1 << "";
        QTest::newRow("link 6 times") << "https://github.com/zorb/releases" << 6 << 0 << 1 << "Zorb GitHub";
        QTest::newRow("link 3 times, 2 days") << "github.com/settings" << 3 << 0 << 2 << "Settings GitHub";
        QTest::newRow("local link") << "http://printer.local/status" << 9 << 0 << 4 << "";
        QTest::newRow("private network") << "192.168.1.20/admin" << 9 << 0 << 4 << "";
        QTest::newRow("snippet") << "Kind regards, Jane" << 5 << 0 << 1 << "Kind Regards";
        QTest::newRow("prose on two days")
            << "Thanks for reaching out, we will reply within two days" << 10 << 0 << 2 << "";
        QTest::newRow("prose on three days")
            << "Thanks for reaching out, we will reply within two days" << 3 << 0 << 3 << "Thanks Reaching";
        QTest::newRow("command") << "git status --short" << 9 << 0 << 4 << "";
        QTest::newRow("identifier") << "my_var_name" << 9 << 0 << 4 << "";
        QTest::newRow("path") << "/usr/local/bin" << 9 << 0 << 4 << "";
        QTest::newRow("brace") << "{ \"a\" }" << 9 << 0 << 4 << "";
        QTest::newRow("arrow") << "x => x + 1" << 9 << 0 << 4 << "";
        QTest::newRow("card number") << "4111 1111 1111 1111" << 9 << 0 << 4 << "";
    }
    void oneRecord()
    {
        QFETCH(QString, text);
        QFETCH(int, copies);
        QFETCH(int, pastes);
        QFETCH(int, days);
        QFETCH(QString, trigger);
        const auto list = suggest({usage(text, copies, pastes, days)});
        QCOMPARE(triggers(list), trigger.isEmpty() ? QStringList{} : QStringList{trigger});
        if (!list.isEmpty()) {
            QCOMPARE(list.front().replacementText, text);
            QCOMPARE(list.front().id, ClipboardUsageTracker::usageKey(text));
        }
    }

    // Phrases in the order tried.
    void phrases()
    {
        QCOMPARE(emailTriggerPhrases("info@mail.acme.co.uk"),
                 (QStringList{"acme email", "info email", "info acme", "info acme email"}));
        QCOMPARE(emailTriggerPhrases("j.doe@acme.io"),
                 (QStringList{"doe email", "doe acme", "doe acme email", "acme email"}));
        QCOMPARE(emailTriggerPhrases("@acme.io"), QStringList{});
        QCOMPARE(textTriggerPhrases("The quarterly numbers are attached"),
                 (QStringList{"quarterly numbers", "quarterly", "quarterl numbers"}));
        QCOMPARE(urlTriggerPhrases("acme.io"), (QStringList{"acme url", "acme"}));
        QCOMPARE(siteName("acme"), std::optional<QString>("acme"));
        QCOMPARE(displayPhrase("github token url extra"), QStringLiteral("GitHub Token URL"));
        QCOMPARE(displayPhrase("john acme email"), QStringLiteral("John Acme Email"));
    }

    // A source and a sourced label give four phrases; another label two.
    void secretPhrases()
    {
        const QString password = QStringLiteral("abcDEF-123ghi-JKL456");
        QCOMPARE(ClipboardSecrets::label(password), std::optional<QString>("Password"));
        QCOMPARE(secretTriggerPhrases(password, QString("Work Mail")),
                 (QStringList{"Work Mail Password", "Mail Password", "Password", "saved Password"}));
        QCOMPARE(secretTriggerPhrases(password, QString("The Work Mail App")),
                 (QStringList{"App Password", "Password", "saved Password"}));
        const QString jwt = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.c2lnbmF0dXJlc2lnbmF0dXJl");
        const QStringList jwtPhrases = secretTriggerPhrases(jwt, QString("Work Mail"));
        QCOMPARE(jwtPhrases, (QStringList{"JWT", "saved JWT"}));
    }

    // The 32-character cut happens before the display form; short forms are never used.
    void choosing()
    {
        const QString longPhrase = QStringLiteral("abcdefghijklmnopqrstuvwxyz abcdefghij");
        QCOMPARE(chooseTriggerPhrase({longPhrase}, "x", {}),
                 std::optional<QString>("Abcdefghijklmnopqrstuvwxyz Abcde"));
        QCOMPARE(chooseTriggerPhrase({"ab", "abc"}, "x", {}), std::optional<QString>("Abc"));
        QCOMPARE(chooseTriggerPhrase({"kind regards"}, "Kind, regards!", {}), std::nullopt);
        QCOMPARE(chooseTriggerPhrase({"phone number", "phone"}, "x", {"phone number"}),
                 std::optional<QString>("Phone"));
    }

    // Three phone numbers share two phrases; an entry's phrase takes one.
    void phonesCompeteForPhrases()
    {
        const QList<Usage> phones{usage("+44 20 7946 0958", 2, 0, 1, 5), usage("+44 20 7946 0959", 4, 0, 1, 0),
                                  usage("+44 20 7946 0960", 3, 0, 1, 0)};
        QCOMPARE(triggers(suggest(phones)), (QStringList{"Phone Number", "Phone"}));
        QCOMPARE(suggest(phones).front().replacementText, QStringLiteral("+44 20 7946 0959"));
        QCOMPARE(triggers(suggest(phones, {{"phone number", std::nullopt}})), QStringList{"Phone"});
    }

    void orderAndLimit()
    {
        const QList<Usage> words{usage("Zorblatt", 2, 0, 1, 10), usage("ZorbTech", 2, 0, 1, 0),
                                 usage("Quibble Corp", 9, 0, 1, 0), usage("Frobnitz Labs", 2, 0, 3, 0)};
        QCOMPARE(triggers(suggest(words)), (QStringList{"Frobnitz Labs", "Quibble Corp", "ZorbTech", "Zorblatt"}));
        QCOMPARE(triggers(suggest(words, {}, 2)), (QStringList{"Frobnitz Labs", "Quibble Corp"}));
        QVERIFY(suggest(words, {}, 0).isEmpty());
        // An entry's text, as phrase or as replacement, is not offered again.
        QCOMPARE(triggers(suggest(words, {{"zorbtech", std::nullopt}, {"QB", QString("Quibble  Corp")}})),
                 (QStringList{"Frobnitz Labs", "Zorblatt"}));
    }

    void withers()
    {
        ClipboardShortcutSuggestion word{"zorb", ClipboardShortcutSuggestion::Kind::Word, false, "Zorb", "Zorb", 1, 1,
                                         {}};
        QCOMPARE(word.withReplacementText("Zorbo").triggerPhrase, QStringLiteral("Zorbo"));
        QCOMPARE(word.withReplacementText("Zorbo").id, QStringLiteral("zorb"));
        ClipboardShortcutSuggestion shortcut = word;
        shortcut.kind = ClipboardShortcutSuggestion::Kind::Shortcut;
        QCOMPARE(shortcut.withReplacementText("x").triggerPhrase, QStringLiteral("Zorb"));
        QCOMPARE(shortcut.withTriggerPhrase("Z").triggerPhrase, QStringLiteral("Z"));
        QCOMPARE(word.totalUses(), 2);
    }

    // Through the tracker: counted copies, hiding by id, a secret's clear text.
    void throughTheTracker()
    {
        QTemporaryDir folder;
        ManualClock clock;
        ClipboardUsageTracker tracker(clock, clock, folder.path());
        tracker.setSpellChecker(&spelling());
        const auto copy = [&](const QString &text) {
            tracker.recordCopy(ClipboardItem::text(text, clock.now(), std::nullopt));
        };
        copy("Zorblatt Industries");
        copy("Zorblatt Industries");
        const auto list = tracker.suggestions({}, 12);
        QCOMPARE(triggers(list), QStringList{"Zorblatt Industries"});
        tracker.hideSuggestion(list.front().id);
        QVERIFY(tracker.suggestions({}, 12).isEmpty());
    }

    // The system's dictionary: a coined name is misspelt, a common word is not.
    void systemSpelling()
    {
        EnchantSpellChecker checker(QStringLiteral("en_US"));
        if (checker.language().isEmpty())
            QSKIP("no en_US dictionary installed");
        QVERIFY(checker.isMisspelled("Zorblatt"));
        QVERIFY(!checker.isMisspelled("morning"));
        QCOMPARE(candidate("Zorblatt", &checker), std::optional(Candidate::Word));
        QCOMPARE(candidate("morning team", &checker), std::nullopt);
        QVERIFY(checker.error().isEmpty());
    }

    // Without the library no word is misspelt, and the reason says so.
    void spellingWithoutItsLibrary()
    {
        EnchantSpellChecker checker(QStringLiteral("en_US"), QByteArrayLiteral("libvantorix-no-such-enchant.so.2"));
        QVERIFY(checker.language().isEmpty());
        QVERIFY(!checker.isMisspelled("Zorblatt"));
        QVERIFY2(checker.error().startsWith(
                     QStringLiteral("Spelling is not checked: the spelling library could not be loaded (")),
                 qPrintable(checker.error()));
        QVERIFY2(checker.error().contains(QStringLiteral("libvantorix-no-such-enchant.so.2")),
                 qPrintable(checker.error()));
    }
};

VANTORIX_TEST(ShortcutSuggestionsTest)
#include "tst_ShortcutSuggestions.moc"
