// The clean-up of the chat model's trigger for a clipboard shortcut
// suggestion, the hourly limit, the prompt's text and which suggestions may
// be asked about at all.

#include "desktop/TriggerNaming.h"
#include "support/TestRunner.h"

#include <QTest>

class TriggerNamingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clean_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("trigger"); // empty: rejected
        const QString wiki = QStringLiteral("Quarterly planning wiki page");
        QTest::newRow("label before a colon") << "Trigger: Planning Wiki" << wiki << "Planning Wiki";
        QTest::newRow("quoted, two lines") << "\"team wiki\"\nBecause it is the team's wiki"
                                           << "https://team.example/wiki"
                                           << "Team Wiki";
        QTest::newRow("ai alone is too short") << "ai"
                                               << "ai notes for today"
                                               << "";
        QTest::newRow("ai notes") << "ai notes"
                                  << "my notes on ai"
                                  << "AI Notes";
        QTest::newRow("url word") << "docs url"
                                  << "the docs site"
                                  << "Docs URL";
        QTest::newRow("a digit") << "Room 42"
                                 << "Meeting room 42 on floor 3"
                                 << "";
        QTest::newRow("a web word") << "Wiki com"
                                    << "wiki.example.com"
                                    << "";
        QTest::newRow("nothing from the item") << "Lunch Menu" << wiki << "";
        QTest::newRow("four words keep three") << "planning wiki page today" << wiki << "Planning Wiki Page";
        QTest::newRow("repeats the item") << "planning wiki"
                                          << "Planning-Wiki"
                                          << "";
        QTest::newRow("taken") << "Team Notes"
                               << "team notes"
                               << "";
        QTest::newRow("over 32 characters") << "extraordinarily unquestionable responsibilities"
                                            << "extraordinarily"
                                            << "";
    }
    void clean()
    {
        QFETCH(QString, answer);
        QFETCH(QString, item);
        QFETCH(QString, trigger);
        const QSet<QString> taken{triggernaming::normalizedPhrase(QStringLiteral("TEAM   notes"))};
        QCOMPARE(triggernaming::cleanGeneratedTrigger(answer, item, taken).value_or(QString()), trigger);
    }

    void normalizedPhraseFoldsCaseSpaceAndMarks()
    {
        QCOMPARE(triggernaming::normalizedPhrase(QString::fromUtf8("  Café\n  Crème ")), QStringLiteral("cafe creme"));
    }

    void promptCarries180CollapsedCharacters()
    {
        const QString item = QString(250, QLatin1Char('a')) + QStringLiteral("\n\n  ") + QString(250, QLatin1Char('b'));
        const QString text = triggernaming::promptItemText(item);
        QCOMPARE(text.size(), 180);
        QCOMPARE(triggernaming::promptItemText(QStringLiteral(" a \n b ")), QStringLiteral("a b"));
        QCOMPARE(triggernaming::namingPrompt().count(QLatin1Char('\n')), 5);
    }

    void onceAnHour()
    {
        const QDateTime now(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
        QVERIFY(triggernaming::isDue(std::nullopt, now));
        QVERIFY(!triggernaming::isDue(now.addSecs(-59 * 60), now));
        QVERIFY(triggernaming::isDue(now.addSecs(-60 * 60), now));
    }

    void whichMayBeAsked_data()
    {
        QTest::addColumn<bool>("shortcut");
        QTest::addColumn<bool>("secret");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("asked");
        QTest::newRow("plain shortcut") << true << false << "Best regards, Ann" << false << true;
        QTest::newRow("marked secret") << true << true << "Best regards, Ann" << false << false;
        QTest::newRow("the classifier's secret")
            << true << false << "sk-proj-abcdefghijklmnopqrstuvwxyz0123456789" << false << false;
        QTest::newRow("a word") << false << false << "Ann" << false << false;
        QTest::newRow("trigger typed by the user") << true << false << "Best regards, Ann" << true << false;
    }
    void whichMayBeAsked()
    {
        QFETCH(bool, shortcut);
        QFETCH(bool, secret);
        QFETCH(QString, text);
        QFETCH(bool, typed);
        QFETCH(bool, asked);
        QCOMPARE(triggernaming::mayName(shortcut, secret, text, typed), asked);
    }
};

VANTORIX_TEST(TriggerNamingTest)
#include "tst_TriggerNaming.moc"
