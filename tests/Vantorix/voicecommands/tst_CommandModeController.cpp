// Entering and leaving hands-free command mode: why it cannot start, the
// status item's badge, the take it ends and the agent mode it gives way to.

#include "agent/core/AgentModeController.h"
#include "voicecommands/core/CommandModeController.h"

#include "support/TestRunner.h"

#include <QTest>

namespace {

struct CommandModeControllerRig {
    bool routing = true;
    bool recording = false;
    QStringList calls;
    AgentModeController agent;
    QObject viewModel;
    CommandModeController mode{services()};

    CommandModeControllerRig() { mode.viewModel = &viewModel; }
    CommandModeController::Services services()
    {
        CommandModeController::Services s;
        s.isRoutingAvailable = [this] { return routing; };
        s.isAgentEngaged = [this] { return agent.isActive(); };
        s.setStatusItemBadge = [this](bool on) { calls << (on ? "badge on" : "badge off"); };
        s.showToast = [this](const QString &m, ToastType, double seconds) {
            calls << QStringLiteral("toast %1 (%2 s)").arg(m).arg(seconds);
        };
        s.isRecording = [this] { return recording; };
        s.cancelRecording = [this] { calls << "cancel take"; };
        s.beginListening = [this] { calls << "listen"; };
        s.stopListening = [this] { calls << "stop listening"; };
        return s;
    }
};

} // namespace

class CommandModeControllerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startAndStop()
    {
        CommandModeControllerRig rig;
        rig.mode.start();
        rig.mode.start(); // already on: nothing more
        QVERIFY(rig.mode.isActive());
        rig.recording = true;
        rig.mode.stop(QStringLiteral("Command mode off"));
        rig.mode.stop(QStringLiteral("Command mode off")); // already off: no second toast
        QVERIFY(!rig.mode.isActive());
        QCOMPARE(rig.calls,
                 (QStringList{"badge on", "listen", "stop listening", "cancel take", "badge off",
                              "toast Command mode off (2 s)"}));
    }

    // Without the intent router, or with the agent open, the mode says why not.
    void refusals()
    {
        CommandModeControllerRig rig;
        rig.routing = false;
        rig.mode.start();
        rig.routing = true;
        rig.agent.setActive(true);
        rig.mode.start();
        rig.agent.deactivate();
        QVERIFY(!rig.mode.isActive());
        QCOMPARE(
            rig.calls,
            (QStringList{QStringLiteral("toast %1 (10 s)").arg(CommandModeController::commandModeNeedsSetupMessage()),
                         "toast Close the agent first, then start command mode. (3 s)"}));
        QVERIFY(!rig.agent.isActive());
    }
};

VANTORIX_TEST(CommandModeControllerTest)
#include "tst_CommandModeController.moc"
