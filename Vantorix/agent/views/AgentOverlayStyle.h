#pragma once
// The agent overlay's look by phase and by tool call status.

#include "agent/core/AgentModeController.h"
#include "agent/core/AgentToolCall.h"

#include <QColor>
#include <QString>

namespace agentoverlaystyle {
// Blue, purple, green, red.
QColor phaseColor(AgentModeController::Phase phase);
// The glyph's name: "waveform", "sparkles", "speaker.wave.2.fill", "exclamationmark.triangle.fill".
QString phaseGlyph(AgentModeController::Phase phase);
// The glyph pulses in every phase but the error.
bool phasePulses(AgentModeController::Phase phase);
// The "Thinking…" line shows while thinking with no answer and no tool call yet.
bool showsThinkingLine(AgentModeController::Phase phase, const QString &answer, int toolCalls);
// The tool row's border: accent while running, faint once ended.
QColor toolBorder(AgentToolCall::Status status);
} // namespace agentoverlaystyle
