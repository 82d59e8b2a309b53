// The dictionary page over the window's own dictionary and suggestion list,
// with the service and the clipboard tracker in memory: folding the
// suggestions, adding, renaming and dismissing them, the search and adding
// what was typed, editing and removing words, and editors that keep their
// text while the list changes under them.

#include "pages/views/DictionaryPage.h"

#include "pages/DictionaryPageModel.h"
#include "desktop/DictionarySync.h"
#include "desktop/ShortcutSuggestionList.h"
#include "support/TestRunner.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <stdexcept>

namespace {

ShortcutSuggestion suggestion(const QString &id, const QString &trigger, const QString &text)
{
    ShortcutSuggestion s;
    s.id = id;
    s.triggerPhrase = trigger;
    s.replacementText = text;
    return s;
}

QPushButton *button(QWidget *row, const QString &text)
{
    for (QPushButton *b : row->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

QStringList texts(QWidget *row)
{
    QStringList shown;
    for (QLabel *label : row->findChildren<QLabel *>())
        shown << label->text();
    return shown;
}

struct PageRig {
    UserDefaults defaults;
    ManualClock clock;
    QList<DictionaryEntryResponse> words; // the service's dictionary
    int nextId = 1;
    QList<ShortcutSuggestion> tracker;
    QStringList hidden;
    int homes = 0;
    DictionarySync sync{defaults, service()};
    ShortcutSuggestionList list{clock, roles()};
    DictionaryPageModel model{sync, list, [this] { ++homes; }};
    DictionaryPage view{model};

    DictionarySync::Service service()
    {
        DictionarySync::Service s;
        s.fetchWords = [this]() -> QCoro::Task<QList<DictionaryEntryResponse>> {
            // A copy: the task library moves from a non-const lvalue given to co_return.
            const QList<DictionaryEntryResponse> copy = words;
            co_return copy;
        };
        s.create = [this](QString w, QString d, std::optional<QString> sc) -> QCoro::Task<DictionaryEntryResponse> {
            DictionaryEntryResponse r;
            r.id = QString::number(nextId++);
            r.word = w;
            r.definition = d;
            r.shortcut = sc;
            words << r;
            co_return r;
        };
        s.update = [this](QString id, QString w, QString d,
                          std::optional<QString> sc) -> QCoro::Task<DictionaryEntryResponse> {
            for (DictionaryEntryResponse &r : words)
                if (r.id == id) {
                    r.word = w;
                    r.definition = d;
                    r.shortcut = sc;
                }
            co_return DictionaryEntryResponse{};
        };
        s.remove = [this](QString id) -> QCoro::Task<void> {
            words.removeIf([&id](const DictionaryEntryResponse &r) { return r.id == id; });
            co_return;
        };
        s.accessToken = [] { return std::optional<QString>(QStringLiteral("tok")); };
        return s;
    }

    ShortcutSuggestionList::Roles roles()
    {
        ShortcutSuggestionList::Roles r;
        r.suggestions = [this](const QList<DictionaryPhrase> &, int limit) { return tracker.mid(0, limit); };
        r.hide = [this](const QString &id) {
            hidden << id;
            tracker.removeIf([&id](const ShortcutSuggestion &s) { return s.id == id; });
        };
        r.askChat = [](QList<ChatRequestMessage>) -> QCoro::Task<QString> {
            throw std::runtime_error("no chat model here");
            co_return QString();
        };
        r.addEntry = [this](QString w, QString d, std::optional<QString> sc) { return sync.add(w, d, sc); };
        return r;
    }

    void load()
    {
        QCoro::waitFor(sync.load());
        list.refresh(sync.entries());
        QCoreApplication::processEvents();
    }
};

DictionaryEntryResponse entry(const QString &id, const QString &word, const QString &definition)
{
    DictionaryEntryResponse r;
    r.id = id;
    r.word = word;
    r.definition = definition;
    return r;
}

} // namespace

class DictionaryPageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A request the navigation brings begins an addition: the new word's form
    // opens with the word (Add) or with the text the shortcut types
    // (AddShortcut), over a search the user left; Open only shows the page.
    void requestBeginsAnAddition_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("prefill"); // "-": none
        QTest::addColumn<QStringList>("form"); // empty: no form
        using A = DictionaryRequest::Action;
        QTest::newRow("add a word") << int(A::Add) << "Zanzibar" << QStringList{"Zanzibar", "", ""};
        QTest::newRow("add a shortcut") << int(A::AddShortcut) << "see you  at 9"
                                        << QStringList{"", "", "see you  at 9"};
        QTest::newRow("add without a selection") << int(A::Add) << "-" << QStringList{"", "", ""};
        QTest::newRow("open only") << int(A::Open) << "Zanzibar" << QStringList{};
    }
    void requestBeginsAnAddition()
    {
        QFETCH(int, action);
        QFETCH(QString, prefill);
        QFETCH(QStringList, form);
        PageRig rig;
        rig.words = {entry("1", "Vantorix", "the voice app")};
        rig.load();
        QTest::keyClicks(rig.view.searchField(), "van");
        DictionaryRequest request{DictionaryRequest::Action(action),
                                  prefill == QLatin1String("-") ? std::nullopt : std::optional(prefill)};
        rig.model.open(request);
        QVERIFY(!rig.model.hasDraft()); // the shown page took it
        QWidget *shown = rig.view.newWordForm();
        QCOMPARE(shown != nullptr, !form.isEmpty());
        if (!shown) {
            QCOMPARE(rig.view.searchField()->text(), QStringLiteral("van"));
            return;
        }
        QCOMPARE(rig.view.searchField()->text(), QString());
        QStringList texts;
        for (QLineEdit *field : shown->findChildren<QLineEdit *>())
            texts << field->text();
        QCOMPARE(texts, form);
        // Saving adds what the form holds; a form without a word adds nothing.
        button(shown, "Save")->click();
        QTRY_COMPARE(rig.words.size(), form.first().isEmpty() ? 1 : 2);
    }

    // A request made before the page exists waits in the model, once; a
    // later one replaces it.
    void requestWaitsForThePage()
    {
        PageRig rig;
        rig.load();
        DictionaryPageModel model{rig.sync, rig.list, [] {}};
        model.open({DictionaryRequest::Action::Add, QStringLiteral("first")});
        model.open({DictionaryRequest::Action::Add, QStringLiteral("Tuvalu")});
        QVERIFY(model.hasDraft());
        DictionaryPage page(model);
        QVERIFY(!model.hasDraft());
        QVERIFY(page.newWordForm());
        QCOMPARE(page.newWordForm()->findChildren<QLineEdit *>().value(0)->text(), QStringLiteral("Tuvalu"));
        QCOMPARE(model.takeDraft(), std::nullopt);
    }

    void suggestionsFoldToThreeAndAddOne()
    {
        PageRig rig;
        for (int i = 1; i <= 5; ++i)
            rig.tracker << suggestion(QStringLiteral("s%1").arg(i), QStringLiteral("phrase %1").arg(i),
                                      QStringLiteral("Text number %1").arg(i));
        rig.load();
        QVERIFY(rig.view.suggestionRow("s3"));
        QVERIFY(!rig.view.suggestionRow("s4"));
        auto *fold = rig.view.findChild<QPushButton *>("suggestions-fold");
        QVERIFY(fold);
        QCOMPARE(fold->text(), QStringLiteral("Show all 5"));
        fold->click();
        QTRY_VERIFY(rig.view.suggestionRow("s5"));
        QCOMPARE(rig.view.findChild<QPushButton *>("suggestions-fold")->text(), QStringLiteral("Show fewer"));

        button(rig.view.suggestionRow("s2"), "Add")->click();
        QTRY_COMPARE(rig.words.size(), 1);
        QCOMPARE(rig.words.first().word, QStringLiteral("phrase 2"));
        QCOMPARE(rig.words.first().shortcut, std::optional<QString>("Text number 2"));
        QCOMPARE(rig.hidden, QStringList{"s2"});
        QTRY_VERIFY(rig.view.entryRow(rig.words.first().id));
        QTRY_VERIFY(!rig.view.suggestionRow("s2"));
        QVERIFY(texts(rig.view.entryRow(rig.words.first().id)).contains(QStringLiteral("→ Text number 2")));

        button(rig.view.suggestionRow("s1"), "Dismiss")->click();
        QTRY_VERIFY(!rig.view.suggestionRow("s1"));
        QCOMPARE(rig.hidden, (QStringList{"s2", "s1"}));
        QCOMPARE(rig.words.size(), 1); // dismissing adds nothing
    }

    void searchFindsWordsAndAddsWhatWasTyped()
    {
        PageRig rig;
        rig.words = {entry("1", "Vantorix", "the voice app"), entry("2", "Ada", "Ada")};
        rig.load();
        QLineEdit *search = rig.view.searchField();
        QTest::keyClicks(search, "VOICE");
        QCOMPARE(rig.model.results().size(), 1);
        QCOMPARE(rig.model.results().first().word, QStringLiteral("Vantorix"));
        QVERIFY(!rig.view.entryRow("2")); // the results replace the list

        search->clear();
        QTest::keyClicks(search, "   ");
        QTest::keyClick(search, Qt::Key_Return);
        QTest::qWait(0);
        QCOMPARE(rig.words.size(), 2); // blank: nothing added

        search->setText(QStringLiteral("Grace Hopper"));
        QVERIFY(rig.model.results().isEmpty());
        QTest::keyClick(search, Qt::Key_Return);
        QTRY_COMPARE(rig.words.size(), 3);
        QCOMPARE(rig.words.last().word, QStringLiteral("Grace Hopper"));
        QCOMPARE(rig.words.last().definition, std::optional<QString>("Grace Hopper"));
        // The results follow the reload the add made.
        QTRY_COMPARE(rig.model.results().size(), 1);

        // What is added is trimmed; the search itself is not.
        search->setText(QStringLiteral("  Ada Lovelace "));
        button(&rig.view, "Add to dictionary")->click();
        QTRY_COMPARE(rig.words.size(), 4);
        QCOMPARE(rig.words.last().word, QStringLiteral("Ada Lovelace"));
        QVERIFY(rig.model.results().isEmpty());

        search->clear();
        QTRY_VERIFY(rig.view.entryRow("2"));
        QCOMPARE(rig.model.sortedEntries().first().word, QStringLiteral("Ada"));
    }

    void editorsKeepTheirTextAndSave()
    {
        PageRig rig;
        rig.words = {entry("1", "sig", "signature")};
        rig.tracker << suggestion("s1", "wiki", "Quarterly planning wiki page");
        rig.load();

        button(rig.view.suggestionRow("s1"), "Rename")->click();
        QTRY_VERIFY(rig.view.suggestionRow("s1")->findChild<QLineEdit *>());
        QLineEdit *trigger = rig.view.suggestionRow("s1")->findChild<QLineEdit *>();
        trigger->selectAll();
        QTest::keyClicks(trigger, "planning wiki");
        // The list changes under the open editor: the typed text stays.
        rig.list.refresh(rig.sync.entries());
        QCoreApplication::processEvents();
        QTRY_COMPARE(rig.view.suggestionRow("s1")->findChild<QLineEdit *>()->text(), QStringLiteral("planning wiki"));
        button(rig.view.suggestionRow("s1"), "Save")->click();
        QTRY_COMPARE(rig.list.suggestions().first().triggerPhrase, QStringLiteral("planning wiki"));
        QCOMPARE(rig.list.suggestions().first().replacementText, QStringLiteral("Quarterly planning wiki page"));
        QTRY_VERIFY(button(rig.view.suggestionRow("s1"), "Add"));

        button(rig.view.entryRow("1"), "Edit")->click();
        QTRY_VERIFY(rig.view.entryRow("1")->findChild<QLineEdit *>());
        const QList<QLineEdit *> fields = rig.view.entryRow("1")->findChildren<QLineEdit *>();
        QCOMPARE(fields.size(), 3);
        fields.at(2)->setText(QStringLiteral("Best, Ada"));
        QTest::keyClick(fields.at(2), Qt::Key_Return);
        QTRY_COMPARE(rig.words.first().shortcut, std::optional<QString>("Best, Ada"));
        QCOMPARE(rig.words.first().definition, std::optional<QString>("signature"));

        QTRY_VERIFY(button(rig.view.entryRow("1"), "Remove"));
        button(rig.view.entryRow("1"), "Remove")->click();
        QTRY_VERIFY(rig.words.isEmpty());
        QTRY_VERIFY(!rig.view.entryRow("1"));
    }

    void homeLeavesThePage()
    {
        PageRig rig;
        button(&rig.view, "‹ Home")->click();
        QCOMPARE(rig.homes, 1);
    }
};

VANTORIX_TEST(DictionaryPageTest)
#include "tst_DictionaryPage.moc"
