// The settings page's read-aloud section: the cloud voice key form (checked
// before it is saved; a rejected key stays in the field; the region goes in
// trimmed and lower-cased), the voice rows' options, and the main switch
// that shows everything else.

#include "Lectorine/engine/AzureFailure.h"
#include "Lectorine/engine/AzureSpeech.h"
#include "Lectorine/engine/ReaderSettings.h"
#include "Lectorine/engine/ScreenNarrator.h"
#include "Lectorine/engine/ScreenReaderSettings.h"
#include "Lectorine/interface/ScreenReaderCenter.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/memory/MemoryFrontmostApplication.h"
#include "platform/memory/MemoryLanguageGuess.h"
#include "platform/memory/MemorySecretStore.h"
#include "screenreader/ReadAloudSettingsModel.h"
#include "screenreader/views/ReadAloudSettingsSection.h"
#include "settings/views/SettingsRow.h"
#include "settings/views/SettingsSwitch.h"
#include "platform/desktop/memory/MemoryAccessibility.h"
#include "platform/desktop/memory/SimulatedDesktop.h"

#include "support/TestRunner.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

struct SectionRig {
    UserDefaults defaults;
    ScreenReaderSettings settings{defaults};
    MemorySecretStore secrets;
    AzureKeyStore keys{secrets};
    QList<QPair<QString, QString>> checks;
    QString rejection; // empty: accepted
    ReadAloudSettingsModel model{settings, keys, [this](QString key, QString region) -> QCoro::Task<void> {
                                     checks.append({key, region});
                                     if (!rejection.isEmpty())
                                         throw AzureFailure(rejection);
                                     co_return;
                                 }};
};

} // namespace

class ReadAloudSettingsModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The voice a reading takes, in the reader's order.
    void theVoiceInUse_data()
    {
        QTest::addColumn<bool>("browser");
        QTest::addColumn<bool>("key");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("said");
        const QString flite = QStringLiteral("Flite kal16 (on this computer)");
        QTest::newRow("the browser first")
            << true << true << flite << QStringLiteral("Voice in use: Microsoft Edge's voices.");
        QTest::newRow("the key next") << false << true << flite
                                      << QStringLiteral("Voice in use: the Microsoft voices of your Azure Speech key.");
        QTest::newRow("the local voice") << false << false << flite
                                         << QStringLiteral("Voice in use: Flite kal16 (on this computer). Microsoft "
                                                           "Edge is not installed and no Azure Speech key is saved.");
        QTest::newRow("none") << false << false << QString()
                              << QStringLiteral("No voice can read here: install flite (sudo apt install flite) or "
                                                "Microsoft Edge, or save an Azure Speech key.");
    }
    void theVoiceInUse()
    {
        QFETCH(bool, browser);
        QFETCH(bool, key);
        QFETCH(QString, local);
        QFETCH(QString, said);
        SectionRig rig;
        rig.settings.setHasAzureKey(key);
        rig.model.setVoices({[browser] { return browser; }, [local] { return local; }});
        QCOMPARE(rig.model.voiceInUse(), said);
    }

    void savingAKey_data()
    {
        QTest::addColumn<QString>("rejection");
        QTest::addColumn<bool>("saved");
        QTest::newRow("accepted") << QString() << true;
        QTest::newRow("rejected") << QStringLiteral("Azure rejected this key for the region westus2.") << false;
    }
    void savingAKey()
    {
        QFETCH(QString, rejection);
        QFETCH(bool, saved);
        SectionRig rig;
        rig.rejection = rejection;
        rig.settings.setAzureRegion(QStringLiteral(" WestUS2 "));
        rig.model.setAzureKey(QStringLiteral("  the-key\n"));
        QVERIFY(rig.model.canSave());
        bool done = false;
        auto run = [&]() -> QCoro::Task<void> {
            co_await rig.model.saveAzureKey();
            done = true;
        };
        QCoro::Task<void> saving = run();
        QTRY_VERIFY(done);
        QCOMPARE(rig.checks, (QList<QPair<QString, QString>>{{QStringLiteral("the-key"), QStringLiteral("westus2")}}));
        QCOMPARE(rig.keys.savedKey(), saved ? std::optional<QString>(QStringLiteral("the-key")) : std::nullopt);
        QCOMPARE(rig.settings.hasAzureKey(), saved);
        QVERIFY(!rig.model.checkingKey());
        QCOMPARE(rig.model.azureMessage(), rejection);
        // A rejected key stays in the field; the region stays as typed.
        QCOMPARE(rig.model.azureKey(), saved ? QString() : QStringLiteral("  the-key\n"));
        QCOMPARE(rig.settings.azureRegion(), saved ? QStringLiteral("westus2") : QStringLiteral(" WestUS2 "));
        if (saved)
            QCOMPARE(rig.model.savedKeyText(),
                     QStringLiteral("Azure Speech key saved for westus2. Νέστορας, Αθηνά, "
                                    "Ava and the other Microsoft voices are on."));
    }

    void blanksCannotBeSaved()
    {
        SectionRig rig;
        rig.model.setAzureKey(QStringLiteral(" \n "));
        QVERIFY(!rig.model.canSave());
        QCOMPARE(rig.model.saveTitle(), QStringLiteral("Save"));
    }

    void removingTheKey()
    {
        SectionRig rig;
        rig.keys.saveKey(QStringLiteral("k"));
        rig.settings.setHasAzureKey(true);
        bool done = false;
        auto run = [&]() -> QCoro::Task<void> {
            co_await rig.model.removeAzureKey();
            done = true;
        };
        QCoro::Task<void> removing = run();
        QTRY_VERIFY(done);
        QVERIFY(!rig.keys.hasKey());
        QVERIFY(!rig.settings.hasAzureKey());
        QVERIFY(rig.model.azureMessage().isEmpty());
    }

    void voiceRows_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("automatic");
        QTest::addColumn<int>("options");
        QTest::newRow("greek") << QStringLiteral("el") << QStringLiteral("Automatic (Νέστορας · Greek)") << 3;
        QTest::newRow("english") << QStringLiteral("en") << QStringLiteral("Automatic (Ava · English (US))") << 7;
        QTest::newRow("no voices") << QStringLiteral("pt") << QStringLiteral("Automatic") << 1;
    }
    void voiceRows()
    {
        QFETCH(QString, language);
        QFETCH(QString, automatic);
        QFETCH(int, options);
        SectionRig rig;
        const auto list = rig.model.voiceOptions(language);
        QCOMPARE(list.size(), options);
        QCOMPARE(list.first(), (QPair<QString, QString>{automatic, QString()}));
    }

    void choosingAndClearingAVoice()
    {
        SectionRig rig;
        rig.model.setVoiceValue(QStringLiteral("el"), QStringLiteral("ms:el-GR-AthinaNeural"));
        QCOMPARE(rig.defaults.dictionary(readersettings::kVoices.name),
                 (QVariantMap{{QStringLiteral("el"), QStringLiteral("ms:el-GR-AthinaNeural")}}));
        rig.model.setVoiceValue(QStringLiteral("el"), QString());
        QCOMPARE(rig.defaults.dictionary(readersettings::kVoices.name), QVariantMap());
    }

    void theMainSwitchShowsTheRest()
    {
        SectionRig rig;
        ManualClock clock;
        MemoryFrontmostApplication apps;
        MemoryLanguageGuess language;
        ScreenNarrator narrator{ScreenNarrator::Roles{}};
        ScreenReaderCenter::Roles roles;
        roles.settings = &rig.settings;
        roles.narrator = &narrator;
        roles.language = &language;
        roles.frontmost = &apps;
        roles.scheduler = &clock;
        ScreenReaderCenter center(roles);
        ReadAloudSettingsSection section(rig.settings, center, rig.model);
        section.show();
        // The settings' card titled "Read Aloud", with their switch rows.
        QCOMPARE(section.title(), QStringLiteral("Read Aloud"));
        QVERIFY(section.findChildren<QCheckBox *>().isEmpty());
        const auto visibleSwitches = [&] {
            QStringList shown;
            for (SettingsRow *row : section.findChildren<SettingsRow *>())
                if (row->isVisible())
                    shown << row->title();
            return shown;
        };
        QCOMPARE(visibleSwitches(), QStringList{QStringLiteral("Read selected text in any app")});
        section.findChildren<SettingsRow *>().first()->switchButton()->click();
        QVERIFY(rig.settings.enabled());
        QCOMPARE(
            visibleSwitches(),
            (QStringList{QStringLiteral("Read selected text in any app"),
                         QStringLiteral("Show Read aloud beside a selection"), QStringLiteral("Offer to read articles"),
                         QStringLiteral("Scroll to follow the spoken word")}));
        // The key form while no key is saved; Save waits for a key.
        auto *save = section.findChild<QPushButton *>(QStringLiteral("ReadAloudSaveKey"));
        QVERIFY(save->isVisible());
        QVERIFY(!save->isEnabled());
        QTest::keyClicks(section.findChild<QLineEdit *>(QStringLiteral("ReadAloudKey")), QStringLiteral("abc"));
        QVERIFY(save->isEnabled());
    }

    // Without the desktop's accessibility the section says so and its
    // button asks applications to expose their text; once the service
    // answers, the row goes (read again each time the section shows).
    void theAccessibilityRowWhileUntrusted()
    {
        SectionRig rig;
        ManualClock clock;
        SimulatedDesktop desktop{&clock};
        desktop.trusted = false;
        MemoryAccessibility accessibility{desktop};
        MemoryLanguageGuess language;
        ScreenNarrator narrator{ScreenNarrator::Roles{}};
        ScreenReaderCenter::Roles roles;
        roles.settings = &rig.settings;
        roles.narrator = &narrator;
        roles.language = &language;
        roles.frontmost = &desktop.applications();
        roles.scheduler = &clock;
        roles.trusted = [&desktop] { return desktop.trusted; };
        roles.accessibility = &accessibility;
        ScreenReaderCenter center(roles);
        rig.settings.setEnabled(true);
        ReadAloudSettingsSection section(rig.settings, center, rig.model);
        section.show();
        auto *row = section.findChild<QWidget *>(QStringLiteral("ReadAloudAccess"));
        QVERIFY(row && row->isVisible());
        QVERIFY(row->findChild<QLabel *>()->text().contains(QStringLiteral("Needs Accessibility permission")));
        section.findChild<QPushButton *>(QStringLiteral("ReadAloudOpenAccess"))->click();
        QCOMPARE(desktop.treeRequests, 1);
        desktop.trusted = true;
        clock.advance(ScreenReaderCenter::kTrustPollMs);
        QVERIFY(!row->isVisible());
        // Taken away again: the next showing of the section reads it anew.
        desktop.trusted = false;
        section.hide();
        section.show();
        QVERIFY(row->isVisible());
    }
};
VANTORIX_TEST(ReadAloudSettingsModelTest)
#include "tst_ReadAloudSettingsModel.moc"
