// The command mode card: the label of each decision, a fresh card at each
// start, its place at the top centre, a window that never takes the focus
// nor the clicks, a pulse only while shown, and an offscreen render of what
// it shows.

#include "voicecommands/CommandModeHUDState.h"
#include "voicecommands/views/CommandModeHUD.h"

#include "support/TestRunner.h"

#include <QDir>
#include <QImage>
#include <QTest>
#include <QTimer>

namespace {

VoiceRouteDecision confident(VoiceIntent intent)
{
    VoiceRouteDecision d;
    d.intent = intent;
    d.intentProbability = 0.99;
    d.intentConfidence = 0.99;
    d.addressedToComputer = 0.99;
    d.appProbability = 0.99;
    d.shortcutProbability = 0.99;
    d.systemProbability = 0.99;
    d.menuProbability = 0.99;
    return d;
}

// The share of the image's pixels that are strongly red.
double redShare(const QImage &image)
{
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 200 && c.red() > 200 && c.green() < 100 && c.blue() < 100)
                ++red;
        }
    return double(red) / (image.width() * image.height());
}

} // namespace

class CommandModeHUDTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void labels_data()
    {
        QTest::addColumn<VoiceRouteDecision>("decision");
        QTest::addColumn<QString>("label");

        VoiceRouteDecision open = confident(VoiceIntent::openApp);
        open.appName = QStringLiteral("Calculator");
        QTest::newRow("open") << open << "Open Calculator";
        QTest::newRow("open, no name: not carried out") << confident(VoiceIntent::openApp) << "Type it";
        VoiceRouteDecision unsure = open;
        unsure.intentProbability = 0.1;
        unsure.intentConfidence = 0.1;
        QTest::newRow("below the threshold") << unsure << "Type it";
        VoiceRouteDecision shot = confident(VoiceIntent::system);
        shot.systemAction = SystemAction::takeScreenshot;
        QTest::newRow("take_screenshot") << shot << "Take Screenshot";
        VoiceRouteDecision up = confident(VoiceIntent::system);
        up.systemAction = SystemAction::volumeUp;
        QTest::newRow("volume_up") << up << "Volume Up";
        VoiceRouteDecision menu = confident(VoiceIntent::appAction);
        menu.contentToType = QStringLiteral("hello");
        menu.targetApp = QStringLiteral("Text Editor");
        QTest::newRow("menu without command") << menu << "Menu command + type \u201chello\u201d";
        QTest::newRow("show actions") << confident(VoiceIntent::showActions) << "Show actions";
        QTest::newRow("dictation") << confident(VoiceIntent::dictation) << "Type it";
    }
    void labels()
    {
        QFETCH(VoiceRouteDecision, decision);
        QFETCH(QString, label);
        QCOMPARE(CommandModeHUDState::label(decision, 0.6), label);
    }

    // Each start shows a fresh card; what the last run heard is gone.
    void freshCardAtEachStart()
    {
        CommandModeHUDState state;
        state.setVisible(true);
        state.setLiveText(QStringLiteral("open calculator"));
        state.setLastResult(QStringLiteral("Opened Calculator"), true);
        state.setListening(false);
        state.setVisible(false);
        state.setVisible(true);
        QVERIFY(state.listening());
        QVERIFY(state.liveText().isEmpty());
        QVERIFY(state.lastResult().isEmpty());
        QCOMPARE(CommandModeHUD::heardText(state.liveText()), QStringLiteral("\u2026"));
    }

    void placement()
    {
        QCOMPARE(CommandModeHUD::placement(QRect(0, 30, 1920, 1050)), QPoint(730, 42));
        QCOMPARE(CommandModeHUD::placement(QRect(1920, 0, 1280, 1024)), QPoint(1920 + 410, 12));
    }

    // A tool window that is never focused and lets every click through.
    void neverFocusedAndClickThrough()
    {
        CommandModeHUDState state;
        CommandModeHUD hud(state);
        QVERIFY(hud.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(hud.windowFlags().testFlag(Qt::WindowTransparentForInput));
        QVERIFY(hud.testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(hud.testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(hud.size(), QSize(460, 118));
        QVERIFY(!hud.isVisible());
        state.setVisible(true);
        QVERIFY(hud.isVisible());
        state.setVisible(false);
        QVERIFY(!hud.isVisible());
    }

    // The dot's pulse runs only while the card is shown and listening; a
    // hidden card wakes nothing.
    void pulsesOnlyWhileShownAndListening()
    {
        CommandModeHUDState state;
        CommandModeHUD hud(state);
        QTimer *pulse = hud.findChild<QTimer *>();
        QVERIFY(pulse);
        QVERIFY(state.listening());
        QVERIFY(!pulse->isActive());
        state.setVisible(true);
        QVERIFY(pulse->isActive());
        state.setListening(false);
        QVERIFY(!pulse->isActive());
        state.setListening(true);
        QVERIFY(pulse->isActive());
        state.setVisible(false);
        QVERIFY(!pulse->isActive());
    }

    // The render: the red outline and dot, plus the result's mark in green
    // only when the last action succeeded.
    void renders()
    {
        CommandModeHUDState state;
        CommandModeHUD hud(state);
        state.setLiveText(QStringLiteral("open calculator and then take a screenshot of the whole screen please"));
        state.setPrediction(QStringLiteral("Open Calculator"));
        state.setLastResult(QStringLiteral("Opened Calculator"), true);
        const QImage ok = hud.grab().toImage();
        QCOMPARE(ok.size(), QSize(460, 118) * hud.devicePixelRatioF());
        QVERIFY(redShare(ok) > 0.0005);
        const QString file = QDir::current().filePath(QStringLiteral("command-mode-hud.png")); // in the build folder
        QVERIFY(ok.save(file));
        state.setLastResult(QStringLiteral("App not found: Foo"), false);
        const QImage failed = hud.grab().toImage();
        QVERIFY(redShare(failed) > redShare(ok)); // the failure's mark is red
    }
};

VANTORIX_TEST(CommandModeHUDTest)
#include "tst_CommandModeHUD.moc"
