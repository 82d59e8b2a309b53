// The languages editor against the dictation preferences: what the add menu
// offers and in which order, the system-languages suggestion, the limit of six.

#include "ViewModelHarness.h"

#include "settings/DictationLanguagesEditorModel.h"
#include "settings/pages/views/DictationLanguagesEditor.h"
#include "settings/pages/views/LanguageChip.h"
#include "support/TestRunner.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

QStringList codesOf(const QList<DictationLanguage> &entries)
{
    QStringList codes;
    for (const auto &e : entries)
        codes << e.first;
    return codes;
}

} // namespace

class DictationLanguagesEditorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyListOffersAll73InNameOrder()
    {
        harness::Harness h;
        DictationLanguagesEditorModel model(h.vm->preferences(), [] { return QStringList(); });
        model.refreshSystemLanguages();
        const auto menu = model.addableLanguages();
        QCOMPARE(menu.size(), 73);
        QVERIFY(!codesOf(menu).contains("auto"));
        for (int i = 1; i < menu.size(); ++i)
            QVERIFY2(menu[i - 1].second < menu[i].second, qPrintable(menu[i].second));
        QCOMPARE(model.subtitle(), QStringLiteral("Any language, detected automatically"));
        QVERIFY(!model.showsDetectAnyButton());
        QVERIFY(!model.showsSystemLanguagesButton());
    }

    void oneLanguageIsTheSelectedOneSeveralMeanAuto()
    {
        harness::Harness h;
        DictationLanguagesEditorModel model(h.vm->preferences(), {});
        model.add("fr");
        QCOMPARE(h.vm->dictationLanguages(), QStringList{"fr"});
        QCOMPARE(h.vm->selectedLanguage(), QStringLiteral("fr"));
        QCOMPARE(model.subtitle(), QStringLiteral("Transcription picks only from these"));
        QVERIFY(!codesOf(model.addableLanguages()).contains("fr"));
        model.add("de");
        QCOMPARE(h.vm->selectedLanguage(), QStringLiteral("auto"));
        model.detectAnyLanguage();
        QVERIFY(h.vm->dictationLanguages().isEmpty());
    }

    void sixLanguagesCloseTheMenu()
    {
        harness::Harness h;
        DictationLanguagesEditorModel model(h.vm->preferences(), {});
        for (const char *code : {"en", "de", "fr", "es", "it"})
            model.add(code);
        QVERIFY(model.canAdd());
        model.add("pt");
        QVERIFY(!model.canAdd());
        model.add("nl"); // a late click on the closed menu
        QCOMPARE(h.vm->dictationLanguages().size(), 6);
        model.remove("de");
        QVERIFY(model.canAdd());
    }

    void removeTakesEveryOccurrence()
    {
        harness::Harness h;
        h.vm->preferences().setDictationLanguages({"en", "de", "en"});
        DictationLanguagesEditorModel model(h.vm->preferences(), {});
        model.remove("en");
        QCOMPARE(h.vm->dictationLanguages(), QStringList{"de"});
    }

    void systemLanguages_data()
    {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("regions dropped, repeats once")
            << QStringList{"en-GB", "de_CH", "en"} << QStringList{"en", "de"};
        QTest::newRow("Norwegian Bokmål") << QStringList{"nb-NO"} << QStringList{"no"};
        QTest::newRow("Filipino") << QStringList{"fil"} << QStringList{"tl"};
        QTest::newRow("outside the table") << QStringList{"xx", "tlh"} << QStringList{};
        QTest::newRow("at most six") << QStringList{"en", "de", "fr", "es", "it", "pt", "nl"}
                                     << QStringList{"en", "de", "fr", "es", "it", "pt"};
    }
    void systemLanguages()
    {
        QFETCH(QStringList, tags);
        QFETCH(QStringList, codes);
        harness::Harness h;
        DictationLanguagesEditorModel model(h.vm->preferences(), [tags] { return tags; });
        model.refreshSystemLanguages();
        QCOMPARE(model.systemLanguages(), codes);
        // The system's languages head the menu, in their order.
        QCOMPARE(codesOf(model.addableLanguages()).mid(0, codes.size()), codes);
    }

    void systemButtonOnlyWhenTheOrderDiffers()
    {
        harness::Harness h;
        DictationLanguagesEditorModel model(h.vm->preferences(), [] { return QStringList{"en-US", "de"}; });
        model.refreshSystemLanguages();
        QVERIFY(model.showsSystemLanguagesButton());
        QCOMPARE(model.systemLanguagesButtonTitle(), QStringLiteral("Use system languages (English, German)"));
        model.useSystemLanguages();
        QCOMPARE(h.vm->dictationLanguages(), (QStringList{"en", "de"}));
        QVERIFY(!model.showsSystemLanguagesButton());
        h.vm->preferences().setDictationLanguages({"de", "en"});
        QVERIFY(model.showsSystemLanguagesButton());
    }

    void widgetFollowsTheList()
    {
        harness::Harness h;
        DictationLanguagesEditor editor(new DictationLanguagesEditorModel(h.vm->preferences(), {}));
        QVERIFY(editor.chips().isEmpty());
        QVERIFY(editor.detectAnyButton()->isHidden());
        editor.model().add("fr");
        QCOMPARE(editor.chips().size(), 1);
        QCOMPARE(editor.chips().first()->name(), QStringLiteral("French"));
        QVERIFY(!editor.detectAnyButton()->isHidden());
        editor.chips().first()->removeButton()->click();
        QVERIFY(h.vm->dictationLanguages().isEmpty());
        QTRY_VERIFY(editor.chips().isEmpty());
        QCOMPARE(editor.addMenuButton()->objectName(), QStringLiteral("dictation-languages-add"));
    }
};

VANTORIX_TEST(DictationLanguagesEditorTest)
#include "tst_DictationLanguagesEditor.moc"
