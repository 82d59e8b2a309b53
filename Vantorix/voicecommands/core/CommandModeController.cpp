#include "voicecommands/core/CommandModeController.h"

#include "voicecommands/core/TallyformKey.h"

#include "foundation/FileLog.h"

namespace {

bool ask(const std::function<bool()> &f)
{
    return f && f();
}
}

CommandModeController::CommandModeController(Services services, QObject *parent)
    : QObject(parent), m_s(std::move(services))
{}

CommandModeController::~CommandModeController() = default;

void CommandModeController::setActive(bool active)
{
    m_active = active;
    Q_EMIT isActiveChanged(active);
}

void CommandModeController::toast(const QString &message, ToastType type, double seconds)
{
    if (m_s.showToast)
        m_s.showToast(message, type, seconds);
}

QString CommandModeController::commandModeNeedsSetupMessage()
{
    // The keyring first: the one way that needs no file and no restart.
    return QString::fromUtf8("Command mode needs voice commands on and a Tallyform key. To put the key in this "
                             "desktop's keyring, run in a terminal: %1 — Settings → Shortcuts → Voice Commands "
                             "lists the other ways.")
        .arg(tallyformkey::keyringCommand());
}

void CommandModeController::start()
{
    if (m_active)
        return;
    if (!ask(m_s.isRoutingAvailable)) {
        verboseLog(
            QStringLiteral("[CommandModeController] Not started: voice commands are off or have no Tallyform key"));
        toast(commandModeNeedsSetupMessage(), ToastType::Warning, 10);
        return;
    }
    if (ask(m_s.isAgentEngaged)) {
        toast(QStringLiteral("Close the agent first, then start command mode."), ToastType::Warning, 3);
        return;
    }
    setActive(true);
    verboseLog(QStringLiteral("[CommandModeController] Started"));
    if (m_s.setStatusItemBadge)
        m_s.setStatusItemBadge(true);
    if (m_s.beginListening)
        m_s.beginListening();
}

void CommandModeController::stop(const QString &reason)
{
    if (!m_active)
        return;
    setActive(false);
    if (m_s.stopListening)
        m_s.stopListening();
    if (viewModel && ask(m_s.isRecording) && m_s.cancelRecording)
        m_s.cancelRecording();
    if (m_s.setStatusItemBadge)
        m_s.setStatusItemBadge(false);
    verboseLog(QStringLiteral("[CommandModeController] Stopped: %1").arg(reason));
    toast(reason, ToastType::Info, 2);
}

#include "moc_CommandModeController.cpp"
