#include "voicecommands/VoiceRouteDecision.h"

using namespace intentthresholds;

bool VoiceRouteDecision::shouldAct(double threshold, bool agentCommandEnabled) const
{
    if (intent == VoiceIntent::dictation)
        return false;
    if (!(intentProbability >= threshold))
        return false;
    if (!(addressedToComputer >= kAddressed))
        return false;
    switch (intent) {
    case VoiceIntent::openApp:
        return appName && appProbability >= kTarget;
    case VoiceIntent::shortcut:
        return shortcutName && shortcutProbability >= kTarget;
    case VoiceIntent::system:
        return systemAction && systemProbability >= kTarget;
    case VoiceIntent::agent:
        return agentCommandEnabled;
    case VoiceIntent::appAction:
        if (menuAction && menuProbability >= kTarget)
            return true;
        return targetApp.has_value();
    case VoiceIntent::browser:
    case VoiceIntent::showActions:
        return true;
    case VoiceIntent::dictation:
        return false;
    }
    return false;
}

VoiceRouteDecision VoiceRouteDecision::obviousWebRequest(const QString &utterance)
{
    VoiceRouteDecision d;
    d.utterance = utterance;
    d.intent = VoiceIntent::browser;
    d.intentProbability = 1;
    d.intentConfidence = 1;
    d.probabilities = {{QStringLiteral("browser"), 1.0}};
    d.addressedToComputer = 1;
    return d;
}
