// What voice commands tell a user who has no Tallyform key: the keyring's
// terminal line first, then the file and the environment; the switch says
// it cannot work yet; a key put in the keyring meanwhile is found at the
// next check, past the copy of the keyring kept in memory.

#include "voicecommands/OrvelIntentRouter.h"
#include "voicecommands/RouterCatalogues.h"
#include "voicecommands/VoiceCommandsSetup.h"
#include "voicecommands/core/CommandModeController.h"
#include "voicecommands/core/TallyformKey.h"

#include "insertion/AppSettings.h"

#include "platform/CachingSecretStore.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/memory/MemorySecretStore.h"
#include "platform/memory/MemorySystemControl.h"

#include "support/TestRunner.h"

#include <QTemporaryDir>
#include <QTest>

class VoiceCommandsSetupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void withoutAKeyTheKeyringComesFirst()
    {
        ManualClock clock;
        UserDefaults defaults;
        MemorySecretStore keyring;
        CachingSecretStore secrets(keyring); // as the program reads the keyring
        MemorySystemControl desktop;
        QTemporaryDir home;
        OrvelIntentRouter router(OrvelIntentRouter::Services{
            defaults, clock, clock, desktop, secrets, QUrl(QStringLiteral("http://127.0.0.1:9")), {}, {}, {}});
        AppSettings settings(defaults);
        VoiceCommandsSetup setup({settings, router, home.path()});
        setup.setRoutingOn(true);
        setup.recheck();
        QTRY_COMPARE(setup.keyState(), VoiceCommandsSetup::KeyState::Missing);

        const QString status = setup.status();
        const qsizetype atKeyring = status.indexOf(tallyformkey::keyringCommand());
        const qsizetype atFile = status.indexOf(QStringLiteral("TALLYFORM_API_KEY=your key"));
        QVERIFY2(atKeyring > 0, qPrintable(status));
        QVERIFY2(atFile > atKeyring, qPrintable(status));
        QVERIFY(status.contains(QStringLiteral("service marrowfen.vantorix.orvel account tallyformAPIKey")));
        QVERIFY(setup.switchWarning().has_value());
        QVERIFY(!setup.ready());

        // The user runs the line: the next check finds the key.
        QCOMPARE(keyring.add(tallyformkey::kSecretService, tallyformkey::kSecretAccount, "k-123"),
                 SecretStore::Status::Ok);
        setup.recheck();
        QTRY_COMPARE(setup.keyState(), VoiceCommandsSetup::KeyState::Found);
        QVERIFY(!setup.switchWarning().has_value());
        QVERIFY(setup.ready());

        // Off, the switch says nothing of the key.
        setup.setRoutingOn(false);
        QVERIFY(!setup.switchWarning().has_value());
    }

    void commandModesNoticeNamesTheKeyringLineFirst()
    {
        const QString notice = CommandModeController::commandModeNeedsSetupMessage();
        const qsizetype keyring = notice.indexOf(tallyformkey::keyringCommand());
        QVERIFY2(keyring > 0, qPrintable(notice));
        QVERIFY(notice.indexOf(QStringLiteral("Settings")) > keyring);
        QVERIFY(!notice.contains(QStringLiteral("⌘")));
    }
};

VANTORIX_TEST(VoiceCommandsSetupTest)
#include "tst_VoiceCommandsSetup.moc"
