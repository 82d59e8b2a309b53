#include "agent/views/AgentOverlayStyle.h"

#include "home/core/AccentColors.h"

namespace agentoverlaystyle {
using Phase = AgentModeController::Phase;

QColor phaseColor(Phase phase)
{
    switch (phase) {
    case Phase::Listening:
        return QColor(0, 122, 255);
    case Phase::Thinking:
        return QColor(175, 82, 222);
    case Phase::Speaking:
        return QColor(52, 199, 89);
    case Phase::Error:
        return QColor(255, 59, 48);
    }
    return {};
}

QString phaseGlyph(Phase phase)
{
    switch (phase) {
    case Phase::Listening:
        return QStringLiteral("waveform");
    case Phase::Thinking:
        return QStringLiteral("sparkles");
    case Phase::Speaking:
        return QStringLiteral("speaker.wave.2.fill");
    case Phase::Error:
        return QStringLiteral("exclamationmark.triangle.fill");
    }
    return {};
}

bool phasePulses(Phase phase)
{
    return phase != Phase::Error;
}

bool showsThinkingLine(Phase phase, const QString &answer, int toolCalls)
{
    return phase == Phase::Thinking && answer.isEmpty() && toolCalls == 0;
}

QColor toolBorder(AgentToolCall::Status status)
{
    if (status == AgentToolCall::Status::Pending || status == AgentToolCall::Status::Executing) {
        QColor c = accentBlue(Appearance::Light);
        c.setAlphaF(0.4f);
        return c;
    }
    return QColor(255, 255, 255, 20);
}
} // namespace agentoverlaystyle
