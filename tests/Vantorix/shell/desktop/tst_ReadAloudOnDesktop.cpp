// Reading aloud in the real program on a private desktop: a sentence
// selected in another application's field, the reader's key (Super+Alt+R)
// pressed through XTest, the cloud voice's stand-in receives exactly that
// text and answers with audio; the program plays it, shows its reader bar
// and follows the spoken words; the key again stops and hides the bar.

#include "DesktopSession.h"

#include "support/FieldHelperProcess.h"
#include "support/TestRunner.h"

#include "Lectorine/engine/AzureSpeech.h"
#include "Lectorine/engine/ReaderSettings.h"
#include "devservice/speech/SpeechStandIn.h"
#include "platform/Platform.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"

// Keys through XTest as a keyboard sends them (see tst_PushToTalkOnDesktop).
#include "Vantorix/hotkeys/x11/XTestKeyboard.h"

#include <QDBusConnection>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>

namespace {

const QString kSentence = QStringLiteral("Reading this sentence aloud from another window");

bool readAloudDesktopReady()
{
    return desktop::haveDesktop() && qEnvironmentVariable("VANTORIX_DESKTOP_MIC") == QLatin1String("1");
}

void pressReaderKey(xtest::Keyboard &keys)
{
    keys.press(XK_Super_L);
    keys.press(XK_Alt_L);
    keys.tap(XK_r);
    keys.release(XK_Alt_L);
    keys.release(XK_Super_L);
}

} // namespace

class ReadAloudOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theKeyReadsTheSelectedSentence()
    {
        if (!readAloudDesktopReady())
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a sound sink)");
        devservice::SpeechStandIn speech;
        QVERIFY(speech.start());
        desktop::App app;
        // The reader switched on, with a key for the cloud voice in this run's
        // settings file and keyring.
        platform::installLinuxServices();
        UserDefaults::standard().setBool(readersettings::kEnabled.name, true);
        QVERIFY(UserDefaults::standard().synchronize());
        AzureKeyStore(SecretStore::shared()).saveKey(speech.validKeys.first());
        QVERIFY(app.start({QStringLiteral("--local-speech"), speech.origin()}));
        const auto stop = qScopeGuard([&app] { app.stop(); });
        QVERIFY2(app.waitForLog(QStringLiteral("[ScreenReaderCenter] reader on, key Super+Alt+R (status 0)"), 30000),
                 qPrintable(app.log().right(3000)));

        testsupport::FieldHelperProcess helper;
        QVERIFY(helper.start());
        QCOMPARE(helper.command("set line " + QUrl::toPercentEncoding(kSentence)), QByteArray("ok"));
        QCOMPARE(helper.command("activate"), QByteArray("ok"));
        QCOMPARE(helper.command("focus line"), QByteArray("ok"));
        QCOMPARE(helper.command("select line"), QByteArray("ok"));

        xtest::Keyboard keys;
        pressReaderKey(keys);
        QTRY_VERIFY_WITH_TIMEOUT(!speech.syntheses.isEmpty(), 20000);
        const devservice::SpeechStandIn::Synthesis &asked = speech.syntheses.first();
        QCOMPARE(asked.text, kSentence);
        QVERIFY2(asked.problems.isEmpty(), qPrintable(asked.problems.join(QLatin1Char(','))));
        QCOMPARE(asked.voice, QStringLiteral("en-US-AvaNeural"));
        QVERIFY(app.waitForLog(QStringLiteral("[ScreenReaderCenter] bar shown")));
        QVERIFY(app.waitForLog(QStringLiteral("[ScreenReaderCenter] audio started")));
        QTRY_VERIFY_WITH_TIMEOUT(!desktop::visibleWindowsNamed(QStringLiteral("Read aloud")).isEmpty(), 10000);
        // The words follow the stand-in's boundaries (300 ms each).
        QVERIFY2(app.waitForLog(QStringLiteral("[ScreenReaderCenter] word 3")), qPrintable(app.log().right(3000)));

        pressReaderKey(keys);
        QVERIFY(app.waitForLog(QStringLiteral("[ScreenReaderCenter] bar hidden")));
        QTRY_VERIFY_WITH_TIMEOUT(desktop::visibleWindowsNamed(QStringLiteral("Read aloud")).isEmpty(), 10000);
        QVERIFY(!app.log().contains(QStringLiteral("screen reader: not available")));
    }

    // The sibling reader owns its bus name (this test process takes it): the
    // program's reader stands aside and lets the key go; when the sibling
    // quits, the key is taken again.
    void theSiblingReaderTakesTheKeyWhileItRuns()
    {
        if (!readAloudDesktopReady())
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a session bus)");
        desktop::App app;
        platform::installLinuxServices();
        UserDefaults::standard().setBool(readersettings::kEnabled.name, true);
        QVERIFY(UserDefaults::standard().synchronize());
        QVERIFY(app.start());
        const auto stop = qScopeGuard([&app] { app.stop(); });
        const QString on = QStringLiteral("[ScreenReaderCenter] reader on, key Super+Alt+R (status 0)");
        QVERIFY(app.waitForLog(on, 30000));

        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.registerService(QStringLiteral("marrowfen.vellumtide")));
        const auto quitSibling = qScopeGuard([&bus] { bus.unregisterService(QStringLiteral("marrowfen.vellumtide")); });
        QVERIFY2(app.waitForLog(QStringLiteral("[ScreenReaderCenter] reader deferring to Vellumtide: key released")),
                 qPrintable(app.log().right(2000)));
        const qsizetype before = app.log().count(on);
        QVERIFY(bus.unregisterService(QStringLiteral("marrowfen.vellumtide")));
        QVERIFY(QTest::qWaitFor([&] { return app.log().count(on) > before; }, 15000));
    }
};
VANTORIX_TEST(ReadAloudOnDesktop)
#include "tst_ReadAloudOnDesktop.moc"
