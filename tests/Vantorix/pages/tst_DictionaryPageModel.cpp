// The dictionary page's decisions without a display: the header's count, the
// search and what the page shows under it, the composer and the edit form
// with what they send to the service, the folded suggestions, a request left
// for the page, the account hint and the row texts of each kind of entry.

#include "pages/DictionaryPageModel.h"
#include "pages/DictionaryRowTexts.h"

#include "DictionaryRig.h"
#include "support/TestRunner.h"

#include "Holdwell/store/core/ClipboardSecrets.h"

#include <QSignalSpy>
#include <QTest>

using namespace dictionarytest;

Q_DECLARE_METATYPE(DictionaryPageModel::Body)

namespace {

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

struct ModelRig : DictionaryRig {
    QString userId;
    bool token = false;
    DictionaryPageModel model{sync, list, sources()};

    ModelRig() { model.setLocale(kEnglish); }

    DictionaryPageModel::Sources sources()
    {
        DictionaryPageModel::Sources s;
        s.connectedUserId = [this] { return userId; };
        s.tokenStored = [this] { return token; };
        return s;
    }

    QStringList shownWords() const
    {
        QStringList shown;
        for (const DictionaryWord &entry : model.filteredEntries())
            shown << entry.word;
        return shown;
    }
};

QList<DictionaryEntryResponse> wordsNamed(const QStringList &names)
{
    QList<DictionaryEntryResponse> words;
    for (const QString &name : names)
        words << entry(QString::number(words.size() + 1), name, name);
    return words;
}

} // namespace

class DictionaryPageModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void subtitleCountsWordsAndPhrases_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("none") << QStringList{} << "Names and words, spelled right on every device";
        QTest::newRow("one phrase") << QStringList{"New York"} << "1 phrase";
        QTest::newRow("mixed") << QStringList{"Oslo", "New York"} << "2 words and phrases";
        QTest::newRow("one word") << QStringList{"Oslo"} << "1 word";
        QTest::newRow("only phrases") << QStringList{"New York", "Hong Kong"} << "2 phrases";
        QStringList many;
        for (int i = 0; i < 1204; ++i)
            many << QStringLiteral("w%1").arg(i);
        QTest::newRow("grouped digits") << many << "1,204 words";
    }
    void subtitleCountsWordsAndPhrases()
    {
        QFETCH(QStringList, words);
        QFETCH(QString, subtitle);
        ModelRig rig;
        rig.words = wordsNamed(words);
        rig.load();
        QCOMPARE(rig.model.subtitle(), subtitle);
    }

    // The query is trimmed of spaces and tabs, matched without case in the
    // word, the definition and the replacement; the order stays the window's.
    void searchChoosesWhatTheListShows_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<DictionaryPageModel::Body>("body");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("suggestionsShown");
        using B = DictionaryPageModel::Body;
        QTest::newRow("no search") << "" << QStringList{"New York", "Oslo"} << B::List << "All words" << true;
        QTest::newRow("only spaces") << "   \t " << QStringList{"New York", "Oslo"} << B::List << "All words" << true;
        QTest::newRow("trimmed, any case") << "  YORK " << QStringList{"New York"} << B::List << "1 match" << false;
        QTest::newRow("in the replacement") << "norway" << QStringList{"Oslo"} << B::List << "1 match" << false;
        QTest::newRow("in the definition") << "Big Apple" << QStringList{"New York"} << B::List << "1 match" << false;
        QTest::newRow("two") << "o" << QStringList{"New York", "Oslo"} << B::List << "2 matches" << false;
        QTest::newRow("none") << "Zurich" << QStringList{} << B::NoMatch << "2 matches" << false;
    }
    void searchChoosesWhatTheListShows()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, shown);
        QFETCH(DictionaryPageModel::Body, body);
        QFETCH(QString, title);
        QFETCH(bool, suggestionsShown);
        ModelRig rig;
        rig.words = {entry("2", "Oslo", "Oslo, Norway", QStringLiteral("Oslo, Norway")),
                     entry("1", "New York", "the Big Apple")};
        rig.tracker << suggestion("s1", "wiki", "Planning wiki");
        rig.load();
        rig.model.beginVisit();
        rig.model.setSearchText(search);
        QCOMPARE(rig.shownWords(), shown);
        QCOMPARE(rig.model.body(), body);
        QCOMPARE(rig.model.showsSuggestions(), suggestionsShown);
        if (body == DictionaryPageModel::Body::List)
            QCOMPARE(rig.model.listTitle(), title);
    }

    void noMatchKeepsTheCaseTyped()
    {
        ModelRig rig;
        rig.words = wordsNamed({"Oslo"});
        rig.load();
        rig.model.setSearchText(QStringLiteral(" \tZurich  "));
        QCOMPARE(rig.model.body(), DictionaryPageModel::Body::NoMatch);
        QCOMPARE(rig.model.noMatchTitle(), QStringLiteral("Nothing matches “Zurich”"));
    }

    // Loading shows only while the page has no entries; a reload keeps the list.
    void loadingShowsOnlyWithoutEntries()
    {
        ModelRig rig;
        QCOMPARE(rig.model.body(), DictionaryPageModel::Body::Empty);
        rig.words = wordsNamed({"Oslo"});
        QCoro::Task<void> first = rig.sync.load();
        // The memory service answers within the load; the body follows the entries.
        QCoro::waitFor(first);
        QCOMPARE(rig.model.body(), DictionaryPageModel::Body::List);
        QSignalSpy changed(&rig.model, &DictionaryPageModel::changed);
        QCoro::waitFor(rig.sync.load());
        QCOMPARE(rig.model.body(), DictionaryPageModel::Body::List);
        QVERIFY(!changed.isEmpty()); // the loading state did change
    }

    // The page's copy follows the window's entries only when one of them changed.
    void copyFollowsChangedSignaturesOnly()
    {
        ModelRig rig;
        rig.words = wordsNamed({"Oslo", "Bergen"});
        rig.load();
        QSignalSpy changed(&rig.model, &DictionaryPageModel::changed);
        QCoro::waitFor(rig.sync.load());
        const qsizetype afterSameLoad = changed.size();
        rig.words[0].definition = QStringLiteral("capital");
        QCoro::waitFor(rig.sync.load());
        QVERIFY(changed.size() > afterSameLoad);
        QCOMPARE(rig.model.entries().value(1).definition, QStringLiteral("capital"));
        QCOMPARE(rig.model.entries().value(0).word, QStringLiteral("Bergen")); // sorted by word
    }

    // What the composer sends: the word trimmed of spaces and tabs as word
    // and definition, the replacement only when it is not blank.
    void submitNewWordSendsTrimmedTexts_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("replacementShown");
        QTest::addColumn<QString>("sent"); // empty: nothing
        QTest::newRow("word only") << "  Kubernetes  "
                                   << "" << false << "add|Kubernetes|Kubernetes|-";
        QTest::newRow("blank replacement") << "Kubernetes"
                                           << " \t " << true << "add|Kubernetes|Kubernetes|-";
        QTest::newRow("shortcut") << "\tsig"
                                  << "  Best,\nAda " << true << "add|sig|sig|Best,\nAda";
        QTest::newRow("empty word") << "  \t"
                                    << "Best" << true << "";
    }
    void submitNewWordSendsTrimmedTexts()
    {
        QFETCH(QString, word);
        QFETCH(QString, replacement);
        QFETCH(bool, replacementShown);
        QFETCH(QString, sent);
        ModelRig rig;
        rig.load();
        rig.model.beginVisit();
        if (replacementShown)
            rig.model.revealReplacement();
        rig.model.setNewWord(word);
        rig.model.setNewReplacement(replacement);
        QSignalSpy focus(&rig.model, &DictionaryPageModel::focusRequested);
        rig.model.submitNewWord();
        QCOMPARE(focus.size(), 1);
        QCOMPARE(focus.first().first().value<DictionaryPageModel::Field>(), DictionaryPageModel::Field::NewWord);
        if (sent.isEmpty()) {
            QTest::qWait(0);
            QVERIFY(rig.calls.isEmpty());
            // Only the focus moved: the typed replacement and its row stay.
            QCOMPARE(rig.model.newReplacement(), replacement);
            QCOMPARE(rig.model.showsReplacement(), replacementShown);
            return;
        }
        QTRY_COMPARE(rig.calls, QStringList{sent});
        QCOMPARE(rig.model.newWord(), QString());
        QCOMPARE(rig.model.newReplacement(), QString());
        QVERIFY(!rig.model.showsReplacement());
        QTRY_COMPARE(rig.model.entries().size(), 1);
    }

    // A visit starts the page's own state afresh; it tells the page to lay
    // itself out again only when that state or the words differ from what the
    // page showed when it left, and to refill the composer only when it held text.
    void visitSignalsOnlyWhatDiffers_data()
    {
        QTest::addColumn<QString>("left"); // what the user left behind
        QTest::addColumn<bool>("relaidOut");
        QTest::addColumn<bool>("refilled");
        QTest::newRow("nothing") << "" << false << false;
        QTest::newRow("a word typed") << "typed" << false << true;
        QTest::newRow("the replacement row open") << "replacement" << true << false;
        QTest::newRow("an entry in its edit form") << "editing" << true << false;
        QTest::newRow("the suggestions unfolded") << "unfolded" << true << false;
        // Followed when it came (the kept page lays itself out then), not again.
        QTest::newRow("a word came while away") << "new word" << false << false;
        QTest::newRow("the account signed out while away") << "signed out" << true << false;
    }
    void visitSignalsOnlyWhatDiffers()
    {
        QFETCH(QString, left);
        QFETCH(bool, relaidOut);
        QFETCH(bool, refilled);
        ModelRig rig;
        rig.userId = QStringLiteral("user-1234567890");
        rig.token = true;
        if (left != "signed out")
            rig.words = wordsNamed({"Oslo"});
        for (int i = 1; i <= 4; ++i)
            rig.tracker << suggestion(QString::number(i), QStringLiteral("t%1").arg(i),
                                      QStringLiteral("Text %1").arg(i));
        rig.load();
        rig.model.beginVisit();
        if (left == "typed")
            rig.model.setNewWord(QStringLiteral("Berg"));
        else if (left == "replacement")
            rig.model.revealReplacement();
        else if (left == "editing")
            rig.model.startEditing(rig.model.entries().first());
        else if (left == "unfolded")
            rig.model.toggleShowAllSuggestions();
        else if (left == "new word")
            rig.words = wordsNamed({"Oslo", "Bergen"});
        else if (left == "signed out")
            rig.token = false;
        if (left == "new word") {
            QSignalSpy followed(&rig.model, &DictionaryPageModel::changed);
            QCoro::waitFor(rig.sync.load());
            QVERIFY(!followed.isEmpty());
        }

        QSignalSpy changed(&rig.model, &DictionaryPageModel::changed);
        QSignalSpy composer(&rig.model, &DictionaryPageModel::composerChanged);
        rig.model.beginVisit();
        QCOMPARE(!changed.isEmpty(), relaidOut);
        QCOMPARE(!composer.isEmpty(), refilled);
        QCOMPARE(rig.model.newWord(), QString());
        QVERIFY(!rig.model.showsReplacement());
        QVERIFY(!rig.model.editingEntry());
        QVERIFY(!rig.model.showAllSuggestions());
        QCOMPARE(rig.model.entries().size(), left == "new word" ? 2 : left == "signed out" ? 0 : 1);
    }

    void replacementRowOpensAndCloses()
    {
        ModelRig rig;
        rig.model.beginVisit();
        QSignalSpy focus(&rig.model, &DictionaryPageModel::focusRequested);
        rig.model.revealReplacement();
        QVERIFY(rig.model.showsReplacement());
        QCOMPARE(focus.last().first().value<DictionaryPageModel::Field>(), DictionaryPageModel::Field::NewReplacement);
        rig.model.setNewReplacement(QStringLiteral("Best"));
        rig.model.hideReplacement();
        QVERIFY(!rig.model.showsReplacement());
        QCOMPARE(rig.model.newReplacement(), QString());
        QCOMPARE(focus.last().first().value<DictionaryPageModel::Field>(), DictionaryPageModel::Field::NewWord);
    }

    // The form shows an empty definition for one equal to the word, sends
    // the word as the definition when none is given and no replacement when
    // it is cleared; an empty word keeps the form open and sends nothing.
    void editFormSavesWhatItHolds_data()
    {
        QTest::addColumn<QString>("definition"); // the entry's
        QTest::addColumn<QString>("shortcut"); // the entry's, "-": none
        QTest::addColumn<QStringList>("shown"); // word, definition, replacement in the form
        QTest::addColumn<QStringList>("typed"); // "=": leave the field
        QTest::addColumn<QString>("sent"); // empty: nothing, the form stays
        QTest::newRow("definition equal to the word")
            << "New York"
            << "-" << QStringList{"New York", "", ""} << QStringList{"=", "=", "="} << "edit|1|New York|New York|-";
        QTest::newRow("replacement cleared") << "signature"
                                             << "Best, Ada" << QStringList{"New York", "signature", "Best, Ada"}
                                             << QStringList{"=", "=", " \t"} << "edit|1|New York|signature|-";
        QTest::newRow("trimmed") << "New York"
                                 << "-" << QStringList{"New York", "", ""}
                                 << QStringList{" NYC\t", " the city ", " NY "} << "edit|1|NYC|the city|NY";
        QTest::newRow("empty word") << "New York"
                                    << "-" << QStringList{"New York", "", ""} << QStringList{"  ", "=", "="} << "";
    }
    void editFormSavesWhatItHolds()
    {
        QFETCH(QString, definition);
        QFETCH(QString, shortcut);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, typed);
        QFETCH(QString, sent);
        ModelRig rig;
        rig.words = {entry("1", "New York", definition,
                           shortcut == QLatin1String("-") ? std::nullopt : std::optional(shortcut))};
        rig.load();
        rig.model.beginVisit();
        rig.model.startEditing(rig.model.entries().first());
        QCOMPARE((QStringList{rig.model.editWord(), rig.model.editDefinition(), rig.model.editShortcut()}), shown);
        if (typed[0] != QLatin1String("="))
            rig.model.setEditWord(typed[0]);
        if (typed[1] != QLatin1String("="))
            rig.model.setEditDefinition(typed[1]);
        if (typed[2] != QLatin1String("="))
            rig.model.setEditShortcut(typed[2]);
        QCOMPARE(rig.model.canSaveEdit(), !sent.isEmpty());
        rig.model.saveEdit();
        if (sent.isEmpty()) {
            QTest::qWait(0);
            QVERIFY(rig.calls.isEmpty());
            QVERIFY(rig.model.editingEntry().has_value());
            return;
        }
        QVERIFY(!rig.model.editingEntry());
        QTRY_COMPARE(rig.calls, QStringList{sent});
    }

    // One entry is edited at a time; cancelling closes the form and keeps its
    // texts until the next edit; removing goes at once.
    void editingOneEntryAtATime()
    {
        ModelRig rig;
        rig.words = {entry("1", "Oslo", "Oslo"), entry("2", "sig", "signature", QStringLiteral("Best"))};
        rig.load();
        rig.model.beginVisit();
        rig.model.startEditing(rig.model.entries().at(0));
        rig.model.setEditDefinition(QStringLiteral("typed"));
        rig.model.startEditing(rig.model.entries().at(1));
        QCOMPARE(rig.model.editingEntry()->id, QStringLiteral("2"));
        QCOMPARE(rig.model.editDefinition(), QStringLiteral("signature"));
        rig.model.cancelEdit();
        QVERIFY(!rig.model.editingEntry());
        QCOMPARE(rig.model.editShortcut(), QStringLiteral("Best"));
        rig.model.remove(rig.model.entries().at(0));
        QTRY_COMPARE(rig.calls, QStringList{"remove|1"});
        QTRY_COMPARE(rig.model.entries().size(), 1);
    }

    void suggestionsFoldToThree_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("visible");
        QTest::addColumn<QString>("button"); // empty: none
        QTest::newRow("five") << 5 << 3 << "Show all 5";
        QTest::newRow("exactly three") << 3 << 3 << "";
        QTest::newRow("one") << 1 << 1 << "";
    }
    void suggestionsFoldToThree()
    {
        QFETCH(int, count);
        QFETCH(int, visible);
        QFETCH(QString, button);
        ModelRig rig;
        for (int i = 1; i <= count; ++i)
            rig.tracker << suggestion(QStringLiteral("s%1").arg(i), QStringLiteral("p%1").arg(i), QStringLiteral("t"));
        rig.load();
        rig.model.beginVisit();
        QCOMPARE(rig.model.visibleSuggestions().size(), visible);
        QCOMPARE(rig.model.hasFoldButton(), !button.isEmpty());
        if (button.isEmpty())
            return;
        QCOMPARE(rig.model.foldButtonText(), button);
        rig.model.toggleShowAllSuggestions();
        QCOMPARE(rig.model.visibleSuggestions().size(), count);
        QCOMPARE(rig.model.foldButtonText(), QStringLiteral("Show less"));
        // A new showing of the page folds them again.
        rig.model.beginVisit();
        QCOMPARE(rig.model.visibleSuggestions().size(), visible);
    }

    // A secret suggestion's text is shown masked and is never edited; its
    // trigger phrase is. (The window's list leaves secrets out; the row
    // holds to this whatever it is given.)
    void secretSuggestionEditsOnlyItsTrigger()
    {
        const ShortcutSuggestion secret = suggestion("s1", "aws key", "AKIAABCDEFGHIJKLMNOP", true);
        QVERIFY(!dictionaryrow::replacementEditable(secret));
        QCOMPARE(dictionaryrow::shownReplacement(secret), ClipboardSecrets::masked(secret.replacementText));
        QVERIFY(!dictionaryrow::shownReplacement(secret).contains(QStringLiteral("EFGH")));
        const ShortcutSuggestion plain = suggestion("s2", "wiki", "Planning wiki");
        QVERIFY(dictionaryrow::replacementEditable(plain));
        QCOMPARE(dictionaryrow::shownReplacement(plain), QStringLiteral("Planning wiki"));
        QCOMPARE(dictionaryrow::replacementSymbol(secret.isSecret), QStringLiteral("lock.fill"));
    }

    // A request waits for the page's next showing; the last one counts, and
    // it closes an open edit form.
    void requestBeginsAnAddition_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("prefill"); // "-": none
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("replacementShown");
        using A = DictionaryRequest::Action;
        QTest::newRow("add") << int(A::Add) << "New York"
                             << "New York"
                             << "" << false;
        QTest::newRow("add a shortcut") << int(A::AddShortcut) << "New\n  York"
                                        << ""
                                        << "New\n  York" << true;
        QTest::newRow("add without a selection") << int(A::Add) << "-"
                                                 << ""
                                                 << "" << false;
        QTest::newRow("open only") << int(A::Open) << "New York"
                                   << ""
                                   << "" << false;
    }
    void requestBeginsAnAddition()
    {
        QFETCH(int, action);
        QFETCH(QString, prefill);
        QFETCH(QString, word);
        QFETCH(QString, replacement);
        QFETCH(bool, replacementShown);
        ModelRig rig;
        rig.words = wordsNamed({"Oslo"});
        rig.load();
        rig.model.beginVisit();
        rig.model.startEditing(rig.model.entries().first());
        rig.model.open({DictionaryRequest::Action::Add, QStringLiteral("an earlier one")});
        rig.model.open(
            {DictionaryRequest::Action(action), prefill == QLatin1String("-") ? std::nullopt : std::optional(prefill)});
        QVERIFY(rig.model.hasPendingRequest());
        // A page shown now keeps the form it has; the request waits for the next showing.
        QVERIFY(rig.model.editingEntry());
        QSignalSpy focus(&rig.model, &DictionaryPageModel::focusRequested);
        // The next showing takes it, once.
        rig.model.beginVisit();
        QVERIFY(!rig.model.hasPendingRequest());
        QCOMPARE(rig.model.newWord(), word);
        QCOMPARE(rig.model.newReplacement(), replacement);
        QCOMPARE(rig.model.showsReplacement(), replacementShown);
        QVERIFY(!rig.model.editingEntry()); // a showing starts without a form
        if (action != int(DictionaryRequest::Action::Open)) {
            QCOMPARE(focus.size(), 1);
            QCOMPARE(focus.first().first().value<DictionaryPageModel::Field>(), DictionaryPageModel::Field::NewWord);
        }
        rig.model.beginVisit();
        QCOMPARE(rig.model.newWord(), QString());
    }

    void accountDiagnosticsNeverShowTheToken_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<bool>("token");
        QTest::addColumn<QString>("text");
        QTest::newRow("long id, token") << "a1b2c3d4e5f6" << true << "Account a1b2c3d4…, sign-in token present";
        QTest::newRow("short id") << "abc" << false << "Account abc…, sign-in token missing";
        QTest::newRow("none") << "" << false << "Account None…, sign-in token missing";
    }
    void accountDiagnosticsNeverShowTheToken()
    {
        QFETCH(QString, userId);
        QFETCH(bool, token);
        QFETCH(QString, text);
        ModelRig rig;
        rig.userId = userId;
        rig.token = token;
        QCOMPARE(rig.model.accountDiagnostics(), text);
    }

    void rowTextsFollowTheEntry_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("definition");
        QTest::addColumn<QString>("shortcut"); // "-": none
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("definitionLine"); // "-": none
        QTest::addColumn<QString>("symbol"); // empty: no replacement shown
        QTest::newRow("phrase") << "New York"
                                << "New York"
                                << "-"
                                << "Phrase"
                                << "-"
                                << "";
        QTest::newRow("shortcut equal to definition") << "Oslo"
                                                      << "Oslo, Norway"
                                                      << "Oslo, Norway"
                                                      << "Shortcut"
                                                      << "-"
                                                      << "arrow.right";
        QTest::newRow("empty shortcut is a word") << "Oslo"
                                                  << "Oslo"
                                                  << ""
                                                  << "Word"
                                                  << "-"
                                                  << "";
        QTest::newRow("definition shown") << "Ada"
                                          << "Ada Lovelace"
                                          << "-"
                                          << "Word"
                                          << "Ada Lovelace"
                                          << "";
        QTest::newRow("secret") << "aws"
                                << "aws"
                                << "AKIAABCDEFGHIJKLMNOP"
                                << "Shortcut"
                                << "-"
                                << "lock.fill";
    }
    void rowTextsFollowTheEntry()
    {
        QFETCH(QString, word);
        QFETCH(QString, definition);
        QFETCH(QString, shortcut);
        QFETCH(QString, kind);
        QFETCH(QString, definitionLine);
        QFETCH(QString, symbol);
        DictionaryWord entry{QStringLiteral("1"), word, definition,
                             shortcut == QLatin1String("-") ? std::nullopt : std::optional(shortcut)};
        QCOMPARE(dictionaryrow::kindLabel(entry), kind);
        QCOMPARE(dictionaryrow::definitionLine(entry).value_or(QStringLiteral("-")), definitionLine);
        const std::optional<QString> shown = dictionaryrow::shownReplacement(entry);
        QCOMPARE(shown.has_value(), !symbol.isEmpty());
        if (!shown)
            return;
        const bool secret = symbol == QLatin1String("lock.fill");
        QCOMPARE(dictionaryrow::replacementSymbol(dictionaryrow::isSecret(shortcut)), symbol);
        QCOMPARE(*shown, secret ? ClipboardSecrets::masked(shortcut) : shortcut);
    }

    void suggestionCountsAreWordedByNumber_data()
    {
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("pastes");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("one copy, three pastes") << 1 << 3 << "1 copy"
                                                << "1 copy, 3 pastes";
        QTest::newRow("plural copies, one paste") << 2 << 1 << "2 copies"
                                                  << "2 copies, 1 paste";
        QTest::newRow("grouped") << 1500 << 0 << "1,500 copies"
                                 << "1,500 copies, 0 pastes";
    }
    void suggestionCountsAreWordedByNumber()
    {
        QFETCH(int, copies);
        QFETCH(int, pastes);
        QFETCH(QString, count);
        QFETCH(QString, tooltip);
        ShortcutSuggestion s = suggestion("s", "t", "r");
        s.copyCount = copies;
        s.pasteCount = pastes;
        QCOMPARE(dictionaryrow::copyCountText(s, kEnglish), count);
        QCOMPARE(dictionaryrow::countsTooltip(s, kEnglish), tooltip);
        s.kind = ShortcutSuggestion::Kind::Word;
        QCOMPARE(dictionaryrow::addHelp(s), QStringLiteral("Add word to dictionary"));
        s.kind = ShortcutSuggestion::Kind::Shortcut;
        QCOMPARE(dictionaryrow::addHelp(s), QStringLiteral("Add shortcut"));
    }
};

VANTORIX_TEST(DictionaryPageModelTest)
#include "tst_DictionaryPageModel.moc"
