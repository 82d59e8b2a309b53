// The panes' stored names: what reads as which pane, and what falls back to shortcuts.

#include "settings/SettingsPane.h"
#include "settings/core/SettingsPagesSettings.h"
#include "support/TestRunner.h"

#include "platform/UserDefaults.h"

#include <QTest>

class SettingsPaneTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyPaneRoundTrips()
    {
        QCOMPARE(settingspane::all().size(), 9);
        QCOMPARE(settingspane::all().first(), SettingsPane::Shortcuts);
        for (SettingsPane pane : settingspane::all())
            QCOMPARE(settingspane::fromRawValue(settingspane::rawValue(pane)), std::optional<SettingsPane>(pane));
    }

    void storedPane_data()
    {
        QTest::addColumn<QVariant>("stored"); // none: nothing stored
        QTest::addColumn<int>("pane");
        QTest::newRow("nothing stored") << QVariant() << int(SettingsPane::Shortcuts);
        QTest::newRow("raw value") << QVariant("permissions") << int(SettingsPane::Permissions);
        QTest::newRow("camel case raw value") << QVariant("readAloud") << int(SettingsPane::ReadAloud);
        QTest::newRow("a title is no raw value") << QVariant("Shortcuts") << int(SettingsPane::Shortcuts);
        QTest::newRow("case matters") << QVariant("Account") << int(SettingsPane::Shortcuts);
        QTest::newRow("empty") << QVariant("") << int(SettingsPane::Shortcuts);
    }
    void storedPane()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, pane);
        UserDefaults defaults;
        if (stored.isValid())
            defaults.setString(settingspagessettings::kSettingsPane.name, stored.toString());
        QCOMPARE(int(settingspane::stored(defaults)), pane);
    }

    void storeWritesTheRawValue()
    {
        UserDefaults defaults;
        settingspane::store(defaults, SettingsPane::General);
        QCOMPARE(defaults.string("vantorix.settingsPane"), std::optional<QString>("general"));
    }

    void onlyTheLanguagePaneKeepsItsPlainSymbol()
    {
        QCOMPARE(settingspane::listSymbol(SettingsPane::Language), QStringLiteral("globe"));
        QCOMPARE(settingspane::listSymbol(SettingsPane::Shortcuts), QStringLiteral("keyboard.fill"));
        QCOMPARE(settingspane::title(SettingsPane::Language), QStringLiteral("Language & translation"));
    }
};

VANTORIX_TEST(SettingsPaneTest)
#include "tst_SettingsPane.moc"
