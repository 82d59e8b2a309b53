#pragma once
// The classifier's verdict on one utterance, and the rule that decides
// whether it is carried out or typed.

#include "voicecommands/AppMenuAction.h"
#include "voicecommands/SystemAction.h"
#include "voicecommands/VoiceIntent.h"

#include <QMap>
#include <QString>
#include <optional>

struct VoiceRouteDecision {
    QString utterance;
    VoiceIntent intent = VoiceIntent::dictation;
    double intentProbability = 0;
    double intentConfidence = 0;
    QMap<QString, double> probabilities;
    double addressedToComputer = 0;
    std::optional<QString> appName;
    double appProbability = 0;
    std::optional<QString> shortcutName;
    double shortcutProbability = 0;
    std::optional<SystemAction> systemAction;
    double systemProbability = 0;
    std::optional<AppMenuAction> menuAction;
    double menuProbability = 0;
    std::optional<QString> contentToType;
    std::optional<QString> targetApp;
    qint64 latencyMs = 0;

    // True when the decision is to be executed; agentCommandEnabled is the
    // user's switch for the agent intent.
    bool shouldAct(double threshold, bool agentCommandEnabled = true) const;

    // An obvious web request, decided without asking the service.
    static VoiceRouteDecision obviousWebRequest(const QString &utterance);
};

namespace intentthresholds {
inline constexpr double kAddressed = 0.5;
inline constexpr double kTarget = 0.4;
inline constexpr double kTargetApp = 0.5;
inline constexpr double kNoContent = 0.5;
} // namespace intentthresholds
