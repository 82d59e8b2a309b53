// The settings page's model: the pane shown is the stored one (anything
// else reads as the shortcuts pane), a choice or a request stores it, and the
// page hears of a change only when the pane changes.

#include "settings/core/SettingsPagesSettings.h"
#include "settings/pages/SettingsPageModel.h"
#include "support/TestRunner.h"

#include "platform/UserDefaults.h"

#include <QSignalSpy>
#include <QTest>

class SettingsPageModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void requestStoresThePane_data()
    {
        QTest::addColumn<QString>("stored"); // null: none stored
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("changes");
        QTest::newRow("none stored") << QString() << int(SettingsPane::Permissions) << 1;
        QTest::newRow("no such pane") << "nonsense" << int(SettingsPane::Permissions) << 1;
        QTest::newRow("the pane shown") << "permissions" << int(SettingsPane::Permissions) << 0;
        QTest::newRow("another pane") << "general" << int(SettingsPane::Developer) << 1;
    }
    void requestStoresThePane()
    {
        QFETCH(QString, stored);
        QFETCH(int, requested);
        QFETCH(int, changes);
        UserDefaults defaults;
        if (!stored.isNull())
            defaults.setString(settingspagessettings::kSettingsPane.name, stored);
        SettingsPageModel model(defaults);
        const SettingsPane shown = settingspane::fromRawValue(stored).value_or(SettingsPane::Shortcuts);
        QCOMPARE(model.pane(), shown);
        QSignalSpy changed(&model, &SettingsPageModel::paneChanged);
        model.open(SettingsRequest{SettingsPane(requested)});
        QCOMPARE(model.pane(), SettingsPane(requested));
        QCOMPARE(changed.size(), changes);
        QCOMPARE(defaults.string("vantorix.settingsPane"),
                 std::optional(settingspane::rawValue(SettingsPane(requested))));
    }

    void requestForTheNextShowing()
    {
        UserDefaults defaults;
        SettingsPageModel::store(defaults, SettingsRequest{SettingsPane::Account});
        QCOMPARE(SettingsPageModel(defaults).pane(), SettingsPane::Account);
    }
};

VANTORIX_TEST(SettingsPageModelTest)

#include "tst_SettingsPageModel.moc"
