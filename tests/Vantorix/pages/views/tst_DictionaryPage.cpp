// The dictionary page's widgets over the window's own dictionary and
// suggestion list, with the service and the clipboard tracker in memory: the
// composer and its replacement row, a request's prefill and focus, the folded
// suggestions and their rows (a secret's lock and mask, edits handed on when
// the field closes), the search's title and "Nothing matches", the entry rows'
// kind and hover buttons, and the edit form in place of a row.

#include "pages/views/DictionaryPage.h"

#include "pages/views/DictionaryEntryRow.h"
#include "pages/views/DictionarySuggestionRow.h"
#include "settings/InlineEditModel.h"
#include "settings/components/views/HeaderIconButton.h"
#include "settings/components/views/InlineEditableText.h"
#include "settings/components/views/RowIconButton.h"
#include "settings/components/views/SearchIconField.h"
#include "settings/views/DesktopPageHeader.h"

#include "Holdwell/store/core/ClipboardSecrets.h"
#include "Vantorix/pages/DictionaryRig.h"
#include "support/PastTheEdge.h"
#include "support/TestRunner.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace dictionarytest;

namespace {

QPushButton *buttonIn(QWidget *parent, const QString &text)
{
    for (QPushButton *b : parent->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

struct PageRig : DictionaryRig {
    DictionaryPageModel model{sync, list, {}};
    std::unique_ptr<DictionaryPage> page;

    PageRig() { model.setLocale(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // A new showing of the page, as the window makes it.
    DictionaryPage &show()
    {
        page = std::make_unique<DictionaryPage>(model);
        page->resize(900, 700);
        page->show();
        return *page;
    }
};

} // namespace

class DictionaryPageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A request waits for the next showing: Add puts the prefill in the word
    // field with the replacement row closed, AddShortcut puts it in the
    // replacement field and opens the row; the focus goes to the word field.
    void requestOpensThePageWithItsPrefill_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("rowShown");
        using A = DictionaryRequest::Action;
        QTest::newRow("add") << int(A::Add) << "New York"
                             << "" << false;
        QTest::newRow("add a shortcut") << int(A::AddShortcut) << ""
                                        << "New York" << true;
        QTest::newRow("open") << int(A::Open) << ""
                              << "" << false;
    }
    void requestOpensThePageWithItsPrefill()
    {
        QFETCH(int, action);
        QFETCH(QString, word);
        QFETCH(QString, replacement);
        QFETCH(bool, rowShown);
        PageRig rig;
        rig.load();
        rig.model.open({DictionaryRequest::Action(action), QStringLiteral("New York")});
        DictionaryPage &page = rig.show();
        QCOMPARE(page.wordField()->text(), word);
        QCOMPARE(page.replacementField()->text(), replacement);
        QCOMPARE(page.replacementRow()->isVisible(), rowShown);
        QCOMPARE(page.replaceButton()->isVisible(), !rowShown);
        QCOMPARE(page.newWordForm()->findChildren<QLineEdit *>().value(0), page.wordField());
        if (action != int(DictionaryRequest::Action::Open))
            QTRY_COMPARE(page.focusWidget(), page.wordField());
        // Return adds the word, and the replacement when there is one.
        if (!word.isEmpty()) {
            QTest::keyClick(page.wordField(), Qt::Key_Return);
            QTRY_COMPARE(rig.calls, QStringList{"add|New York|New York|-"});
            QCOMPARE(page.wordField()->text(), QString());
        }
    }

    // "Replace with…" opens the second row and focuses it; Escape closes it
    // and empties it; Return in it adds the word with its replacement; an
    // empty word adds nothing and keeps the focus in the word field.
    void composerAddsWordsAndShortcuts()
    {
        PageRig rig;
        rig.load();
        DictionaryPage &page = rig.show();
        QCOMPARE(page.wordField()->placeholderText(), QStringLiteral("Add a word or phrase"));
        QVERIFY(!page.replacementRow()->isVisible());
        page.replaceButton()->click();
        QVERIFY(page.replacementRow()->isVisible());
        QVERIFY(!page.replaceButton()->isVisible());
        QTRY_COMPARE(page.focusWidget(), page.replacementField());
        QTest::keyClicks(page.replacementField(), "Best");
        QTest::keyClick(page.replacementField(), Qt::Key_Escape);
        QVERIFY(!page.replacementRow()->isVisible());
        QCOMPARE(page.replacementField()->text(), QString());
        QTRY_COMPARE(page.focusWidget(), page.wordField());

        QTest::keyClicks(page.wordField(), "  \t");
        QTest::keyClick(page.wordField(), Qt::Key_Return);
        QTest::qWait(0);
        QVERIFY(rig.calls.isEmpty());
        QCOMPARE(page.focusWidget(), page.wordField());

        page.wordField()->clear();
        QTest::keyClicks(page.wordField(), " sig ");
        page.replaceButton()->click();
        QTest::keyClicks(page.replacementField(), " Best, Ada ");
        QTest::keyClick(page.replacementField(), Qt::Key_Return);
        QTRY_COMPARE(rig.calls, QStringList{"add|sig|sig|Best, Ada"});
        QVERIFY(!page.replacementRow()->isVisible());
        QTRY_VERIFY(page.entryRow(QStringLiteral("100")));
        auto *row = qobject_cast<DictionaryEntryRow *>(page.entryRow(QStringLiteral("100")));
        QVERIFY(row);
        QCOMPARE(row->kindLabel()->text(), QStringLiteral("Shortcut"));
        QCOMPARE(row->replacementSymbol(), QStringLiteral("arrow.right"));
        QCOMPARE(row->replacementLabel()->text(), QStringLiteral("Best, Ada"));
        QCOMPARE(page.header()->subtitleLabel()->text(), QStringLiteral("1 word"));
    }

    void suggestionsFoldAndAreHandled()
    {
        PageRig rig;
        for (int i = 1; i <= 5; ++i)
            rig.tracker << suggestion(QStringLiteral("s%1").arg(i), QStringLiteral("phrase %1").arg(i),
                                      QStringLiteral("Text number %1").arg(i));
        rig.load();
        DictionaryPage &page = rig.show();
        QVERIFY(page.shownTexts().contains(QStringLiteral("Seen in what you copy")));
        QVERIFY(page.suggestionRow("s3"));
        QVERIFY(!page.suggestionRow("s4"));
        auto *fold = page.findChild<QPushButton *>("suggestions-fold");
        QVERIFY(fold);
        QCOMPARE(fold->text(), QStringLiteral("Show all 5"));
        fold->click();
        QTRY_VERIFY(page.suggestionRow("s5"));
        QCOMPARE(page.findChild<QPushButton *>("suggestions-fold")->text(), QStringLiteral("Show less"));

        auto *row = qobject_cast<DictionarySuggestionRow *>(page.suggestionRow("s2"));
        QVERIFY(row);
        QCOMPARE(row->addButton()->toolTip(), QStringLiteral("Add shortcut"));
        QCOMPARE(row->countLabel()->text(), QStringLiteral("2 copies"));
        row->addButton()->click();
        QTRY_COMPARE(rig.calls, QStringList{"add|phrase 2|Text number 2|Text number 2"});
        QTRY_VERIFY(!page.suggestionRow("s2"));
        QCOMPARE(rig.hidden, QStringList{"s2"});

        qobject_cast<DictionarySuggestionRow *>(page.suggestionRow("s1"))->dismissButton()->click();
        QTRY_VERIFY(!page.suggestionRow("s1"));
        QCOMPARE(rig.hidden, (QStringList{"s2", "s1"}));
        QCOMPARE(rig.calls.size(), 1); // dismissing adds nothing
    }

    // The trigger is edited in place and handed on when the field closes
    // (Escape hands nothing on); a secret's replacement shows the lock and
    // the mask and cannot be edited.
    void secretSuggestionEditsOnlyItsTrigger()
    {
        DictionarySuggestionRow row(suggestion("s1", "aws key", "AKIAABCDEFGHIJKLMNOP", true));
        QSignalSpy triggers(&row, &DictionarySuggestionRow::triggerEdited);
        QSignalSpy replacements(&row, &DictionarySuggestionRow::replacementEdited);
        QCOMPARE(row.replacementSymbol(), QStringLiteral("lock.fill"));
        QCOMPARE(row.replacementText()->label()->text(), ClipboardSecrets::masked("AKIAABCDEFGHIJKLMNOP"));
        QVERIFY(!row.replacementText()->model().isEditable());
        row.replacementText()->model().beginEditing();
        QVERIFY(!row.replacementText()->model().isEditing());

        InlineEditModel &trigger = row.triggerText()->model();
        trigger.beginEditing();
        trigger.setDraft(QStringLiteral("cloud"));
        trigger.cancelEditing();
        QVERIFY(triggers.isEmpty());
        trigger.beginEditing();
        trigger.setDraft(QStringLiteral("cloud"));
        trigger.setDraft(QStringLiteral("cloud key"));
        QVERIFY(triggers.isEmpty()); // nothing while the field is open
        trigger.endEditing();
        QCOMPARE(triggers.size(), 1);
        QCOMPARE(triggers.first().first().toString(), QStringLiteral("cloud key"));
        QVERIFY(replacements.isEmpty());
    }

    // Through the page: an edited trigger reaches the window's list, the text stays.
    void suggestionTriggerIsRenamedInPlace()
    {
        PageRig rig;
        rig.tracker << suggestion("s1", "wiki", "Quarterly planning wiki page");
        rig.load();
        DictionaryPage &page = rig.show();
        auto *row = qobject_cast<DictionarySuggestionRow *>(page.suggestionRow("s1"));
        QVERIFY(row);
        QCOMPARE(row->replacementSymbol(), QStringLiteral("arrow.right"));
        InlineEditModel &trigger = row->triggerText()->model();
        trigger.beginEditing();
        trigger.setDraft(QStringLiteral("planning wiki"));
        trigger.endEditing();
        QTRY_COMPARE(rig.list.suggestions().first().triggerPhrase, QStringLiteral("planning wiki"));
        QCOMPARE(rig.list.suggestions().first().replacementText, QStringLiteral("Quarterly planning wiki page"));
    }

    void searchTitlesAndNoMatch_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("all") << "" << QStringList{"Seen in what you copy", "All words"} << QStringList{"1", "2"};
        QTest::newRow("spaces") << "   " << QStringList{"Seen in what you copy", "All words"} << QStringList{"1", "2"};
        QTest::newRow("one match") << "  york " << QStringList{"1 match"} << QStringList{"1"};
        QTest::newRow("none") << "Zurich"
                              << QStringList{"Nothing matches “Zurich”",
                                             "Try fewer letters, or add it with the field above."}
                              << QStringList{};
    }
    void searchTitlesAndNoMatch()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, rows);
        PageRig rig;
        rig.words = {entry("1", "New York", "New York"), entry("2", "Oslo", "Oslo")};
        rig.tracker << suggestion("s1", "wiki", "Planning wiki");
        rig.load();
        DictionaryPage &page = rig.show();
        page.searchField()->setText(search);
        QCOMPARE(page.shownTexts(), texts);
        for (const QString &id : {QStringLiteral("1"), QStringLiteral("2")})
            QCOMPARE(page.entryRow(id) != nullptr, rows.contains(id));
        QCOMPARE(page.header()->subtitleLabel()->text(), QStringLiteral("2 words and phrases"));
    }

    void emptyPageHintsAtTheAccount()
    {
        PageRig rig;
        DictionaryPageModel model{
            rig.sync, rig.list, {[] { return QStringLiteral("0123456789"); }, [] { return true; }}};
        DictionaryPage page(model);
        const auto hint = [&page] { return page.findChild<QLabel *>("dictionary-sync-hint"); };
        // The empty page tells how to mend a sync that keeps failing, after a
        // load that went well as after one that failed, with what it knows of
        // the account.
        for (const bool fails : {false, true, false}) {
            rig.fetchFails = fails;
            rig.load();
            QTRY_VERIFY(hint());
            QCOMPARE(page.shownTexts().value(0), QStringLiteral("No words yet"));
            QCOMPARE(hint()->text(), QStringLiteral("If syncing keeps failing, sign out and reconnect."));
            QCOMPARE(hint()->toolTip(), QStringLiteral("Account 01234567…, sign-in token present"));
        }
        // A dictionary with words has no empty state, nor its hint.
        rig.words = {entry("1", "New York", "New York")};
        rig.load();
        QTRY_VERIFY(!hint());
        rig.words.clear();
        rig.load();
        QTRY_VERIFY(hint());
        QCOMPARE(page.header()->subtitleLabel()->text(),
                 QStringLiteral("Names and words, spelled right on every device"));
    }

    // The kind gives way to the buttons under the pointer; a click edits in
    // place; Save is off for a blank word; Return saves; Delete goes at once.
    // A long word or phrase (with or without a shortcut's replacement beside
    // it) is cut with "…" in its row: the row stays within the page, its kind
    // and its Edit and Delete buttons on it.
    void aLongWordStaysInItsRow_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("shortcut");
        QTest::newRow("an unbroken word") << QString(400, QLatin1Char('W')) << QString();
        QTest::newRow("a phrase of 99 characters")
            << QStringLiteral("Westminster quarterly finance review with the whole team ").repeated(2).left(99)
            << QString();
        QTest::newRow("a shortcut with a long replacement")
            << QString(120, QLatin1Char('M')) << QString(300, QLatin1Char('R'));
    }
    void aLongWordStaysInItsRow()
    {
        QFETCH(QString, word);
        QFETCH(QString, shortcut);
        PageRig rig;
        rig.words = {shortcut.isEmpty() ? entry("1", word, word) : entry("1", word, word, shortcut)};
        rig.load();
        DictionaryPage &page = rig.show();
        auto *row = qobject_cast<DictionaryEntryRow *>(page.entryRow(QStringLiteral("1")));
        QVERIFY(row);
        QTRY_VERIFY(row->isVisible());
        row->setHovered(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QStringList past = testsupport::pastTheRightEdge(&page);
        QVERIFY2(past.isEmpty(), qPrintable(past.join(QStringLiteral("; "))));
        for (QWidget *button : {static_cast<QWidget *>(row->editButton()), static_cast<QWidget *>(row->deleteButton())})
            QVERIFY(
                QRect(QPoint(0, 0), page.size()).contains(QRect(button->mapTo(&page, QPoint(0, 0)), button->size())));
    }

    void entryRowsEditInPlace()
    {
        PageRig rig;
        rig.words = {entry("1", "New York", "New York"),
                     entry("2", "aws", "aws", QStringLiteral("AKIAABCDEFGHIJKLMNOP"))};
        rig.load();
        DictionaryPage &page = rig.show();
        auto *secret = qobject_cast<DictionaryEntryRow *>(page.entryRow("2"));
        QVERIFY(secret);
        QCOMPARE(secret->replacementSymbol(), QStringLiteral("lock.fill"));
        QCOMPARE(secret->replacementLabel()->text(), ClipboardSecrets::masked("AKIAABCDEFGHIJKLMNOP"));

        auto *row = qobject_cast<DictionaryEntryRow *>(page.entryRow("1"));
        QVERIFY(row);
        QCOMPARE(row->kindLabel()->text(), QStringLiteral("Phrase"));
        QVERIFY(!row->definitionLabel());
        QVERIFY(row->kindLabel()->isVisible());
        QVERIFY(!row->editButton()->isVisible());
        row->setHovered(true);
        QVERIFY(!row->kindLabel()->isVisible());
        QVERIFY(row->editButton()->isVisible() && row->deleteButton()->isVisible());
        row->setHovered(false);

        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(40, 10));
        QTRY_VERIFY(page.editForm());
        QVERIFY(!page.entryRow("1"));
        const QList<QLineEdit *> fields = page.editForm()->findChildren<QLineEdit *>();
        QCOMPARE(fields.size(), 3);
        QCOMPARE(fields.at(0)->text(), QStringLiteral("New York"));
        QCOMPARE(fields.at(1)->text(), QString()); // equal to the word
        QTRY_COMPARE(page.focusWidget(), fields.at(0));
        QPushButton *save = buttonIn(page.editForm(), QStringLiteral("Save"));
        QVERIFY(save);
        fields.at(0)->selectAll();
        QTest::keyClicks(fields.at(0), "  ");
        QVERIFY(!save->isEnabled());
        QTest::keyClick(fields.at(0), Qt::Key_Return);
        QVERIFY(page.editForm()); // a blank word keeps the form
        fields.at(0)->selectAll();
        QTest::keyClicks(fields.at(0), "NYC");
        QVERIFY(save->isEnabled());
        QTest::keyClicks(fields.at(2), "New York City");
        QTest::keyClick(fields.at(2), Qt::Key_Return);
        QTRY_COMPARE(rig.calls, QStringList{"edit|1|NYC|NYC|New York City"});
        QTRY_VERIFY(page.entryRow("1"));
        QVERIFY(!page.editForm());

        qobject_cast<DictionaryEntryRow *>(page.entryRow("2"))->deleteButton()->click();
        QTRY_COMPARE(rig.calls.last(), QStringLiteral("remove|2"));
        QTRY_VERIFY(!page.entryRow("2"));
    }

    // A new showing starts afresh: the composer, the form and the unfolded
    // suggestions do not carry over; the search does.
    void aNewShowingStartsAfresh()
    {
        PageRig rig;
        rig.words = {entry("1", "Oslo", "Oslo")};
        for (int i = 1; i <= 4; ++i)
            rig.tracker << suggestion(QStringLiteral("s%1").arg(i), QStringLiteral("p%1").arg(i), QStringLiteral("t"));
        rig.load();
        DictionaryPage &first = rig.show();
        QTest::keyClicks(first.wordField(), "draft");
        first.replaceButton()->click();
        first.findChild<QPushButton *>("suggestions-fold")->click();
        rig.model.startEditing(rig.model.entries().first());
        first.searchField()->setText(QStringLiteral("os"));
        DictionaryPage &second = rig.show();
        QCOMPARE(second.wordField()->text(), QString());
        QVERIFY(!second.replacementRow()->isVisible());
        QVERIFY(!second.editForm());
        QCOMPARE(second.searchField()->text(), QStringLiteral("os"));
        second.searchField()->setText(QString());
        QCOMPARE(second.findChild<QPushButton *>("suggestions-fold")->text(), QStringLiteral("Show all 4"));
        QVERIFY(second.syncButton()->isEnabled());
    }
};

VANTORIX_TEST(DictionaryPageTest)
#include "tst_DictionaryPage.moc"
