// The dictionary page's clipboard suggestions: what is offered, the naming
// task's requests to the chat model and what it keeps, the hourly limit,
// one naming task at a time, and accepting, editing and dismissing.

#include "desktop/ShortcutSuggestionList.h"
#include "desktop/TriggerNaming.h"
#include "support/TestRunner.h"

#include "platform/Clock.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

namespace {

class NamingAnswerGate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

ShortcutSuggestion shortcutSuggestion(const QString &id, const QString &text,
                                      const QString &trigger = QStringLiteral("item"))
{
    ShortcutSuggestion s;
    s.id = id;
    s.replacementText = text;
    s.triggerPhrase = trigger;
    return s;
}

ShortcutSuggestion wordSuggestion(const QString &id, const QString &text)
{
    ShortcutSuggestion s = shortcutSuggestion(id, text, text);
    s.kind = ShortcutSuggestion::Kind::Word;
    return s;
}

struct SuggestionListRig {
    ManualClock clock;
    QList<ShortcutSuggestion> tracker;
    QList<DictionaryPhrase> excluded;
    int askedLimit = -1;
    QStringList hidden;
    QHash<QString, QString> answers; // clipboard text → the model's answer; none: the request fails
    QStringList asked; // the user message of each request, in order
    QList<QList<ChatRequestMessage>> requests;
    bool holding = false; // answers wait for the gate
    NamingAnswerGate gate;
    bool addSucceeds = true;
    QList<std::tuple<QString, QString, std::optional<QString>>> added;
    ShortcutSuggestionList list{clock, roles()};

    ShortcutSuggestionList::Roles roles()
    {
        ShortcutSuggestionList::Roles r;
        r.suggestions = [this](const QList<DictionaryPhrase> &excluding, int limit) {
            excluded = excluding;
            askedLimit = limit;
            return tracker;
        };
        r.hide = [this](const QString &id) { hidden.append(id); };
        r.askChat = [this](QList<ChatRequestMessage> history) -> QCoro::Task<QString> {
            requests.append(history);
            const QString item = history.value(1).content.mid(QStringLiteral("Clipboard item: ").size());
            asked.append(item);
            if (holding)
                co_await qCoro(&gate, &NamingAnswerGate::opened);
            for (auto it = answers.cbegin(); it != answers.cend(); ++it) {
                if (triggernaming::promptItemText(it.key()) == item)
                    co_return it.value();
            }
            throw std::runtime_error("no answer");
        };
        r.addEntry = [this](QString w, QString d, std::optional<QString> s) -> QCoro::Task<bool> {
            added.append({w, d, s});
            co_return addSucceeds;
        };
        return r;
    }

    QStringList triggers() const
    {
        QStringList shown;
        for (const ShortcutSuggestion &s : list.suggestions())
            shown.append(s.triggerPhrase);
        return shown;
    }
};

const QString kWikiText = QStringLiteral("Quarterly planning wiki page");

} // namespace

class ShortcutSuggestionListTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void offersTwelveAndNeverASecret()
    {
        SuggestionListRig rig;
        ShortcutSuggestion flagged = shortcutSuggestion(QStringLiteral("flagged"), QStringLiteral("hunter2 password"));
        flagged.isSecret = true;
        rig.tracker = {
            flagged, shortcutSuggestion(QStringLiteral("token"), QStringLiteral("ghp_abcdefghijklmnopqrstuvwx12345"))};
        for (int i = 0; i < 14; ++i)
            rig.tracker.append(wordSuggestion(QStringLiteral("w%1").arg(i), QStringLiteral("Word%1").arg(i)));
        const QList<DictionaryWord> entries{
            {QStringLiteral("1"), QStringLiteral("Ada"), QStringLiteral("Ada"), {}},
            {QStringLiteral("2"), QStringLiteral("sig"), QStringLiteral("sig"), QStringLiteral("Best, Ada")}};
        rig.list.refresh(entries);
        QCOMPARE(rig.askedLimit, ShortcutSuggestionList::kLimit);
        QCOMPARE(rig.excluded,
                 (QList<DictionaryPhrase>{{QStringLiteral("Ada"), std::nullopt},
                                          {QStringLiteral("sig"), QStringLiteral("Best, Ada")}}));
        QCOMPARE(rig.list.suggestions().size(), 12);
        QCOMPARE(rig.list.suggestions().first().id, QStringLiteral("w0"));
        QVERIFY(rig.asked.isEmpty()); // words are never named
    }

    // The page draws its rows again on each change, and each visit refreshes:
    // a refresh that finds the same list announces nothing.
    void aRefreshAnnouncesOnlyAChange()
    {
        SuggestionListRig rig;
        rig.tracker = {wordSuggestion(QStringLiteral("w1"), QStringLiteral("Anneliese"))};
        QSignalSpy changed(&rig.list, &ShortcutSuggestionList::suggestionsChanged);
        rig.list.refresh({});
        QCOMPARE(changed.size(), 1);
        rig.list.refresh({});
        QCOMPARE(changed.size(), 1);
        rig.tracker.append(wordSuggestion(QStringLiteral("w2"), QStringLiteral("Bartholomew")));
        rig.list.refresh({});
        QCOMPARE(changed.size(), 2);
        QCOMPARE(rig.list.suggestions().size(), 2);
        rig.tracker.clear();
        rig.list.refresh({});
        QCOMPARE(changed.size(), 3);
        QVERIFY(rig.list.suggestions().isEmpty());
    }

    // Which suggestions the naming task asks about, and the trigger shown after.
    void naming_data()
    {
        QTest::addColumn<QString>("answer"); // empty: the request fails
        QTest::addColumn<QString>("editedTrigger"); // typed before the refresh
        QTest::addColumn<QString>("editedReplacement");
        QTest::addColumn<bool>("requested");
        QTest::addColumn<QString>("shownTrigger");
        QTest::addColumn<QString>("shownText");
        QTest::newRow("accepted") << "Trigger: Planning Wiki"
                                  << ""
                                  << "" << true << "Planning Wiki" << kWikiText;
        QTest::newRow("rejected keeps the tracker's") << "Room 42"
                                                      << ""
                                                      << "" << true << "item" << kWikiText;
        QTest::newRow("failed keeps the tracker's") << ""
                                                    << ""
                                                    << "" << true << "item" << kWikiText;
        QTest::newRow("dictionary word taken") << "Wiki Page"
                                               << ""
                                               << "" << true << "item" << kWikiText;
        QTest::newRow("typed trigger: not asked") << "Planning Wiki"
                                                  << "wiki"
                                                  << "" << false << "wiki" << kWikiText;
        QTest::newRow("replacement edited: asked, text kept") << "Planning Wiki"
                                                              << ""
                                                              << "planning wiki v2" << true << "Planning Wiki"
                                                              << "planning wiki v2";
    }
    void naming()
    {
        QFETCH(QString, answer);
        QFETCH(QString, editedTrigger);
        QFETCH(QString, editedReplacement);
        QFETCH(bool, requested);
        QFETCH(QString, shownTrigger);
        QFETCH(QString, shownText);
        SuggestionListRig rig;
        const ShortcutSuggestion wiki = shortcutSuggestion(QStringLiteral("s1"), kWikiText);
        rig.tracker = {wiki};
        if (!answer.isEmpty())
            rig.answers.insert(kWikiText, answer);
        if (!editedTrigger.isEmpty() || !editedReplacement.isEmpty()) {
            rig.list.edit(wiki, editedTrigger.isEmpty() ? std::nullopt : std::optional<QString>(editedTrigger),
                          editedReplacement.isEmpty() ? std::nullopt : std::optional<QString>(editedReplacement));
        }
        const QList<DictionaryWord> entries{
            {QStringLiteral("1"), QStringLiteral("wiki  PAGE"), QStringLiteral("x"), {}}};
        rig.list.refresh(entries);
        QTRY_VERIFY(!rig.list.isNaming());
        QCOMPARE(rig.asked.size(), requested ? 1 : 0);
        QCOMPARE(rig.list.suggestions().size(), 1);
        QCOMPARE(rig.list.suggestions().first().triggerPhrase, shownTrigger);
        QCOMPARE(rig.list.suggestions().first().replacementText, shownText);
    }

    void requestCarriesThePromptAndAShortenedText()
    {
        SuggestionListRig rig;
        QString text;
        for (int i = 0; i < 100; ++i)
            text += QStringLiteral("word\n  ");
        rig.tracker = {shortcutSuggestion(QStringLiteral("long"), text)};
        rig.list.refresh({});
        QTRY_VERIFY(!rig.list.isNaming());
        QCOMPARE(rig.requests.size(), 1);
        const QList<ChatRequestMessage> history = rig.requests.first();
        QCOMPARE(history.size(), 2);
        QCOMPARE(history[0].role, QStringLiteral("system"));
        QCOMPARE(history[0].content, triggernaming::namingPrompt());
        QCOMPARE(history[1].role, QStringLiteral("user"));
        QCOMPARE(history[1].content,
                 QStringLiteral("Clipboard item: ") + QString(QStringLiteral("word ")).repeated(36).left(180));
    }

    void theSameAnswerTwiceNamesOnlyTheFirst()
    {
        SuggestionListRig rig;
        rig.tracker = {
            shortcutSuggestion(QStringLiteral("a"), QStringLiteral("team wiki home")),
            shortcutSuggestion(QStringLiteral("b"), QStringLiteral("the team wiki"), QStringLiteral("other"))};
        rig.answers.insert(QStringLiteral("team wiki home"), QStringLiteral("Team Wiki"));
        rig.answers.insert(QStringLiteral("the team wiki"), QStringLiteral("team wiki"));
        rig.list.refresh({});
        QTRY_VERIFY(!rig.list.isNaming());
        QCOMPARE(rig.asked.size(), 2);
        QCOMPARE(rig.triggers(), (QStringList{QStringLiteral("Team Wiki"), QStringLiteral("other")}));
        // A later refresh shows the kept name without asking again.
        rig.list.refresh({});
        QTRY_VERIFY(!rig.list.isNaming());
        QCOMPARE(rig.asked.size(), 2); // "a" has its name, "b" was asked within the hour
        QCOMPARE(rig.triggers(), (QStringList{QStringLiteral("Team Wiki"), QStringLiteral("other")}));
    }

    void askedAgainOnlyAfterAnHour_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("requests");
        QTest::newRow("59 minutes later") << 59 << 1;
        QTest::newRow("60 minutes later") << 60 << 2;
    }
    void askedAgainOnlyAfterAnHour()
    {
        QFETCH(int, minutes);
        QFETCH(int, requests);
        SuggestionListRig rig;
        rig.tracker = {shortcutSuggestion(QStringLiteral("s"), kWikiText)}; // no answer: the request fails
        rig.list.refresh({});
        QTRY_VERIFY(!rig.list.isNaming());
        rig.clock.setNow(rig.clock.now().addSecs(qint64(minutes) * 60));
        rig.list.refresh({});
        QTRY_VERIFY(!rig.list.isNaming());
        QCOMPARE(rig.asked.size(), requests);
    }

    void aNewRefreshStopsTheRunningTask()
    {
        SuggestionListRig rig;
        rig.holding = true;
        rig.tracker = {shortcutSuggestion(QStringLiteral("a"), QStringLiteral("team wiki home")),
                       shortcutSuggestion(QStringLiteral("b"), QStringLiteral("sales report draft"))};
        rig.answers.insert(QStringLiteral("team wiki home"), QStringLiteral("Team Wiki"));
        rig.answers.insert(QStringLiteral("sales report draft"), QStringLiteral("Sales Report"));
        rig.list.refresh({});
        rig.list.refresh({}); // the second task skips "a", asked a moment ago, and asks "b"
        QCOMPARE(rig.asked, (QStringList{QStringLiteral("team wiki home"), QStringLiteral("sales report draft")}));
        Q_EMIT rig.gate.opened(); // both answers land
        QTRY_VERIFY(!rig.list.isNaming());
        // The answer of the cancelled task is still applied; it asks nothing more.
        QCOMPARE(rig.triggers(), (QStringList{QStringLiteral("Team Wiki"), QStringLiteral("Sales Report")}));
        QCOMPARE(rig.asked.size(), 2);
    }

    void aTriggerTypedWhileAskingWins()
    {
        SuggestionListRig rig;
        rig.holding = true;
        const ShortcutSuggestion wiki = shortcutSuggestion(QStringLiteral("s"), kWikiText);
        rig.tracker = {wiki};
        rig.answers.insert(kWikiText, QStringLiteral("Planning Wiki"));
        rig.list.refresh({});
        rig.list.edit(wiki, QStringLiteral("my wiki"), std::nullopt);
        Q_EMIT rig.gate.opened();
        QTRY_VERIFY(!rig.list.isNaming());
        QCOMPARE(rig.triggers(), QStringList{QStringLiteral("my wiki")});
        QCOMPARE(rig.list.generatedTrigger(QStringLiteral("s")),
                 std::optional<QString>(QStringLiteral("Planning Wiki")));
    }

    void accept_data()
    {
        QTest::addColumn<bool>("isWord");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("definition");
        QTest::addColumn<QString>("shortcutText"); // empty: none
        QTest::newRow("word") << true << true << "Ferelin"
                              << "Ferelin"
                              << "";
        QTest::newRow("shortcut") << false << true << "my mail"
                                  << "ada@example.org"
                                  << "ada@example.org";
        QTest::newRow("failed add stays offered") << false << false << "my mail"
                                                  << "ada@example.org"
                                                  << "ada@example.org";
    }
    void accept()
    {
        QFETCH(bool, isWord);
        QFETCH(bool, succeeds);
        QFETCH(QString, word);
        QFETCH(QString, definition);
        QFETCH(QString, shortcutText);
        SuggestionListRig rig;
        rig.addSucceeds = succeeds;
        const ShortcutSuggestion s = isWord
            ? wordSuggestion(QStringLiteral("x"), QStringLiteral("Ferelin"))
            : shortcutSuggestion(QStringLiteral("x"), QStringLiteral("ada@example.org"), QStringLiteral("my mail"));
        rig.tracker = {s, wordSuggestion(QStringLiteral("y"), QStringLiteral("Dovrik"))};
        rig.list.refresh({});
        rig.list.edit(s, std::nullopt, std::nullopt);
        QCoro::waitFor(rig.list.accept(rig.list.suggestions().first()));
        QCOMPARE(rig.added.size(), 1);
        QCOMPARE(std::get<0>(rig.added.first()), word);
        QCOMPARE(std::get<1>(rig.added.first()), definition);
        QCOMPARE(std::get<2>(rig.added.first()).value_or(QString()), shortcutText);
        QCOMPARE(rig.hidden, succeeds ? QStringList{QStringLiteral("x")} : QStringList{});
        QCOMPARE(rig.list.suggestions().size(), succeeds ? 1 : 2);
        QCOMPARE(rig.list.editOf(QStringLiteral("x")).has_value(), !succeeds);
    }

    void editingAndDismissing()
    {
        SuggestionListRig rig;
        const ShortcutSuggestion s = shortcutSuggestion(QStringLiteral("s"), QStringLiteral("ada@example.org"));
        const ShortcutSuggestion w = wordSuggestion(QStringLiteral("w"), QStringLiteral("Ferelin"));
        rig.tracker = {s, w};
        rig.list.refresh({});
        rig.list.edit(s, QStringLiteral("mail"), std::nullopt);
        rig.list.edit(s, std::nullopt, QStringLiteral("ada@example.net"));
        QCOMPARE(
            rig.list.editOf(QStringLiteral("s")),
            std::optional<SuggestionEdit>(SuggestionEdit{QStringLiteral("mail"), QStringLiteral("ada@example.net")}));
        QCOMPARE(rig.list.suggestions()[0].triggerPhrase, QStringLiteral("mail"));
        // A word takes its new text as its trigger too.
        rig.list.edit(w, std::nullopt, QStringLiteral("Ferelinn"));
        QCOMPARE(rig.list.suggestions()[1].triggerPhrase, QStringLiteral("Ferelinn"));
        // The edits survive a refresh.
        rig.list.refresh({});
        QCOMPARE(rig.triggers(), (QStringList{QStringLiteral("mail"), QStringLiteral("Ferelinn")}));
        QCOMPARE(rig.list.suggestions()[0].replacementText, QStringLiteral("ada@example.net"));
        rig.list.dismiss(rig.list.suggestions()[0]);
        QCOMPARE(rig.hidden, QStringList{QStringLiteral("s")});
        QCOMPARE(rig.triggers(), QStringList{QStringLiteral("Ferelinn")});
        QVERIFY(!rig.list.editOf(QStringLiteral("s")));
    }
};

VANTORIX_TEST(ShortcutSuggestionListTest)
#include "tst_ShortcutSuggestionList.moc"
