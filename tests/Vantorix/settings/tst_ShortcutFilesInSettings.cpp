// The shortcut files' folder on the program's own settings page: the
// shortcuts pane names the folder the shortcut runner reads, and its button
// makes the folder (the user's alone) when it is missing and asks the
// desktop's opener to open it, or says that it could not.

#include "support/StandInDictation.h"
#include "support/TestRunner.h"

#include "app/AccountWiring.h"
#include "app/SettingsWiring.h"
#include "app/VoiceCommandsWiring.h"
#include "settings/core/SettingsPagesSettings.h"

#include "platform/Paths.h"
#include "platform/UrlOpener.h"
#include "platform/memory/MemoryUrlOpener.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

class ShortcutFilesInSettingsTest : public standin::RigTest {
    Q_OBJECT
private Q_SLOTS:
    void opens_data()
    {
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("status");
        QTest::newRow("opened") << true << QString();
        QTest::newRow("the opener fails") << false << QStringLiteral("The folder could not be opened.");
    }
    void opens()
    {
        QFETCH(bool, opens);
        QFETCH(QString, status);
        // The account takes the services' opener when the rig makes it.
        m_opener.opened.clear();
        m_opener.succeeds = opens;
        const platform::Layers before = rig->app().platformLayers();
        platform::Layers layers = before;
        layers.urlOpener = &m_opener;
        rig->app().usePlatform(layers);
        const auto restore = qScopeGuard([this, before] { rig->app().usePlatform(before); });
        rig->beginTake();
        // The runner's folder, under the data folder (the sandbox's), gone for now.
        const QString folder = QDir(Paths::applicationSupport()).filePath(QStringLiteral("Shortcuts"));
        QCOMPARE(wiring::shortcutFolder(), folder);
        QVERIFY(QDir(folder).removeRecursively());

        rig->app().defaults().setString(settingspagessettings::kSettingsPane.name, "shortcuts");
        std::unique_ptr<QWidget> page(wiring::makeSettingsPage(*rig->shell->account, {}, {}, {}, {}));
        auto *shown = page->findChild<QLabel *>(QStringLiteral("settings-shortcut-folder"));
        QVERIFY(shown);
        QCOMPARE(shown->text(), folder);
        auto *button = page->findChild<QPushButton *>(QStringLiteral("settings-open-shortcut-folder"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Open Folder"));
        auto *note = page->findChild<QLabel *>(QStringLiteral("settings-shortcut-folder-status"));
        QVERIFY(note);
        QVERIFY(note->isHidden());

        button->click();
        QCOMPARE(m_opener.opened, QList<QUrl>{QUrl::fromLocalFile(folder)});
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(QFileInfo(folder).permissions()
                     & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
                 QFileDevice::Permissions());
        QCOMPARE(note->isHidden(), opens);
        QCOMPARE(note->text(), status);
    }

private:
    MemoryUrlOpener m_opener;
};

VANTORIX_TEST(ShortcutFilesInSettingsTest)
#include "tst_ShortcutFilesInSettings.moc"
