// The employee chat's suggestions by role: the list is picked by a plain,
// case-blind look for "sales", then "engineer", then "writer" in the role.

#include "chatviews/EmployeeSuggestions.h"

#include "support/TestRunner.h"

#include <QTest>

class EmployeeSuggestionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listByRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("titles");
        const QStringList sales{"Cold email draft", "Pipeline check", "Objection handling", "Follow-up plan"};
        const QStringList engineer{"Refactor", "Review", "Explain", "Debug"};
        const QStringList writer{"Polish", "Rewrite", "Outline", "Hook"};
        const QStringList general{"Explain a concept", "Help me write", "Brainstorm ideas", "Debug code"};
        QTest::newRow("sales before engineer") << "Sales engineer" << sales;
        QTest::newRow("engineer in capitals") << "ENGINEER" << engineer;
        QTest::newRow("inside a word") << "Copywriter" << writer;
        QTest::newRow("sales inside a word") << "Wholesales lead" << sales;
        QTest::newRow("designer") << "Designer" << general;
        QTest::newRow("empty role") << "" << general;
    }
    void listByRole()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, titles);
        QStringList got;
        for (const employeechat::Suggestion &s : employeechat::suggestionsForRole(role)) {
            got << s.title;
            QVERIFY2(!s.symbol.isEmpty() && !s.prompt.isEmpty(), qPrintable(s.title));
        }
        QCOMPARE(got, titles);
    }

    // A card sends its own prompt, word for word.
    void promptsAreTheCardsOwn_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("sales, third") << "Sales Specialist" << 2
                                      << "How should I respond to 'we're already using a competitor'?";
        QTest::newRow("engineer, first") << "Engineer" << 0 << "Refactor this code for clarity";
        QTest::newRow("writer, last") << "Writer" << 3 << "Suggest 3 punchy opening hooks";
        QTest::newRow("general, second") << "General Assistant" << 1 << "Help me write a professional email to my team";
    }
    void promptsAreTheCardsOwn()
    {
        QFETCH(QString, role);
        QFETCH(int, index);
        QFETCH(QString, prompt);
        QCOMPARE(employeechat::suggestionsForRole(role).at(index).prompt, prompt);
    }
};

VANTORIX_TEST(EmployeeSuggestionsTest)
#include "tst_EmployeeSuggestions.moc"
