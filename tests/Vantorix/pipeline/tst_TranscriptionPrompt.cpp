#include "support/TestRunner.h"

#include "pipeline/TranscriptionPrompt.h"

#include <QTest>

class TranscriptionPromptTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void translationTargets()
    {
        const auto &rows = translationLanguages();
        QCOMPARE(rows.size(), 70);
        QCOMPARE(rows.first().first, QStringLiteral("en"));
        QCOMPARE(rows.last().first, QStringLiteral("hy"));
    }

    void prompt_data()
    {
        QTest::addColumn<bool>("translate");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("custom");
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing to say") << false << "de"
                                        << ""
                                        << "Firefox"
                                        << "";
        QTest::newRow("translation by name") << true << "de"
                                             << ""
                                             << "Firefox"
                                             << "MUST translate to German";
        QTest::newRow("unknown code as is") << true << "xx"
                                            << ""
                                            << "Firefox"
                                            << "MUST translate to xx";
        QTest::newRow("translation wins over custom") << true << "fr"
                                                      << "Be terse"
                                                      << "Firefox"
                                                      << "MUST translate to French";
        QTest::newRow("custom prompt") << false << "de"
                                       << "Be terse"
                                       << "Firefox"
                                       << "Be terse";
        QTest::newRow("code editor, any case") << false << "de"
                                               << "Be terse"
                                               << "CURSOR" << QString("Be terse. " + prompt::kFileNameHint);
        QTest::newRow("code editor alone") << false << "de"
                                           << ""
                                           << "My Cursor App" << prompt::kFileNameHint;
    }
    void prompt()
    {
        QFETCH(bool, translate);
        QFETCH(QString, target);
        QFETCH(QString, custom);
        QFETCH(QString, app);
        QFETCH(QString, expected);
        QCOMPARE(transcriptionPrompt(translate, target, translationLanguages(), custom, app), expected);
    }
};

VANTORIX_TEST(TranscriptionPromptTest)
#include "tst_TranscriptionPrompt.moc"
