#include "agent/core/AgentModeController.h"

#include "foundation/FileLog.h"

#include <atomic>

namespace {
std::atomic<bool> s_engaged{false};
}

AgentModeController::AgentModeController(QObject *parent) : QObject(parent) {}

AgentModeController::~AgentModeController()
{
    if (m_active)
        s_engaged = false;
}

bool AgentModeController::isEngaged()
{
    return s_engaged;
}

void AgentModeController::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    s_engaged = active;
    Q_EMIT isActiveChanged(active);
}

void AgentModeController::deactivate()
{
    if (!m_active)
        return;
    verboseLog(QStringLiteral("[AgentModeController] Deactivated"));
    setActive(false);
    Q_EMIT deactivated();
}

#include "moc_AgentModeController.cpp"
