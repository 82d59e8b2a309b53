// The browser bridge as the program wires it: entering command mode starts
// the automation server in the background (here the project folder the
// setting names is missing, so the start is skipped and only logged), and a
// web task without the server installed opens the page instead.

#include "support/StandInDictation.h"
#include "support/TestRunner.h"

#include "app/VoiceCommandsWiring.h"
#include "voicecommands/OrvelBrowserBridge.h"
#include "voicecommands/RoutingDispatcher.h"
#include "voicecommands/core/VoiceCommandsSettings.h"

#include "foundation/FileLog.h"

#include "platform/memory/MemoryUrlOpener.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>

namespace {
QString bridgeLogText()
{
    filelog::flush();
    QFile f(filelog::logFileURL());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

class BrowserBridgeAgainstStandInTest : public standin::RigTest {
    Q_OBJECT
    QTemporaryDir m_home;
    MemoryUrlOpener m_browser;

private Q_SLOTS:
    void initTestCase()
    {
        rig = std::make_unique<standin::Rig>();
        QVERIFY(rig->started);
        platform::Layers layers = rig->app().platformLayers();
        layers.urlOpener = &m_browser;
        rig->app().usePlatform(layers);
    }
    void cleanupTestCase() { rig.reset(); }

    void commandModeStartsTheServerInTheBackground()
    {
        const QString project = m_home.filePath(QStringLiteral("no-such-project"));
        settings::write(rig->platform.defaults(), voicecommandssettings::kOrvelProjectPath, project);
        rig->platform.defaults().setBool("vantorix_verbose_logging", true);
        rig->beginTake();
        rig->shell->voiceCommands->beginCommandMode();
        const QString expected = QStringLiteral("[OrvelBrowserBridge] prewarm skipped: Orvel-BrowserUse not found at ")
            + project;
        QTRY_VERIFY2(bridgeLogText().contains(expected), qPrintable(bridgeLogText().right(2000)));
        QVERIFY(!rig->shell->voiceCommands->browserBridge().isRunning());
        rig->shell->voiceCommands->endCommandModeListening();
        rig->endTake();
    }

    void webTaskWithoutTheServerOpensThePage()
    {
        settings::write(rig->platform.defaults(), voicecommandssettings::kOrvelProjectPath,
                        m_home.filePath(QStringLiteral("no-such-project")));
        rig->beginTake();
        QCoro::waitFor(rig->shell->voiceCommands->dispatcher().routeWithOrvel(QStringLiteral("go to github")));
        QTRY_COMPARE(m_browser.opened.size(), 1);
        QCOMPARE(m_browser.opened.first().host(), QStringLiteral("github.com"));
        QVERIFY(!rig->shell->voiceCommands->browserBridge().isRunning());
        rig->endTake();
    }
};

VANTORIX_TEST(BrowserBridgeAgainstStandInTest)
#include "tst_BrowserBridgeAgainstStandIn.moc"
