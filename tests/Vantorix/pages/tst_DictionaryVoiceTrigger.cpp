// The spoken phrases that open the dictionary page, and the selection they
// bring as the new entry's text.

#include "pages/DictionaryVoiceTrigger.h"

#include "support/TestRunner.h"

#include <QTest>

using Action = DictionaryRequest::Action;
Q_DECLARE_METATYPE(std::optional<Action>)
Q_DECLARE_METATYPE(std::optional<QString>)

class DictionaryVoiceTriggerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The whole transcript must be a phrase once case, punctuation, digits
    // and spacing are set aside.
    void phrases_data()
    {
        QTest::addColumn<QString>("transcript");
        QTest::addColumn<std::optional<Action>>("action");
        const std::optional<Action> none;
        QTest::newRow("sentence case and a full stop") << "Open Dictionary." << std::optional(Action::Open);
        QTest::newRow("upper case, runs of spaces, a mark") << "ADD   to my dictionary!" << std::optional(Action::Add);
        QTest::newRow("a hyphen parts words") << "add-shortcut" << std::optional(Action::AddShortcut);
        QTest::newRow("the shortcuts open the dictionary") << "Open the shortcuts" << std::optional(Action::Open);
        QTest::newRow("a digit is dropped") << "open dictionary 2" << std::optional(Action::Open);
        QTest::newRow("an apostrophe parts words") << "add a new shortcut's" << none;
        QTest::newRow("leading and trailing spaces, line breaks") << "\n  add   new\tshortcut \n"
                                                                  << std::optional(Action::AddShortcut);
        QTest::newRow("an emoji is a space") << "open 📖 dictionary" << std::optional(Action::Open);
        QTest::newRow("more words") << "Add a new shortcut, please" << none;
        QTest::newRow("a longer sentence") << "open dictionary now" << none;
        QTest::newRow("one word") << "dictionary" << none;
        QTest::newRow("empty") << "" << none;
        QTest::newRow("only marks") << "?!." << none;
    }
    void phrases()
    {
        QFETCH(QString, transcript);
        QFETCH(std::optional<Action>, action);
        QCOMPARE(dictionaryvoicetrigger::action(transcript), action);
    }

    void prefill_data()
    {
        QTest::addColumn<std::optional<QString>>("selection");
        QTest::addColumn<Action>("action");
        QTest::addColumn<std::optional<QString>>("prefill");
        const std::optional<QString> none;
        for (const Action action : {Action::Open, Action::Add, Action::AddShortcut}) {
            const QByteArray kind = QByteArray::number(int(action));
            QTest::newRow("no selection " + kind) << none << action << none;
            QTest::newRow("empty " + kind) << std::optional(QString()) << action << none;
            QTest::newRow("only spaces " + kind) << std::optional(QStringLiteral("  \n ")) << action << none;
        }
        const auto text = std::optional(QStringLiteral("  New\n  York  "));
        QTest::newRow("a word is one line") << text << Action::Add << std::optional(QStringLiteral("New York"));
        QTest::newRow("a shortcut keeps its lines")
            << text << Action::AddShortcut << std::optional(QStringLiteral("New\n  York"));
    }
    void prefill()
    {
        QFETCH(std::optional<QString>, selection);
        QFETCH(Action, action);
        QFETCH(std::optional<QString>, prefill);
        QCOMPARE(dictionaryvoicetrigger::prefill(selection, action), prefill);
    }
};

VANTORIX_TEST(DictionaryVoiceTriggerTest)
#include "tst_DictionaryVoiceTrigger.moc"
