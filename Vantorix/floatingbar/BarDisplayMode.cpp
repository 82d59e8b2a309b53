#include "floatingbar/BarDisplayMode.h"

namespace bardisplaymode {

namespace {
BarDisplayMode restingPrompt(const Inputs &in, BarDisplayMode otherwise)
{
    if (in.isSignedOut)
        return BarDisplayMode::SignIn;
    if (in.missingAccess)
        return BarDisplayMode::AllowAccess;
    return otherwise;
}
} // namespace

BarDisplayMode derive(const Inputs &in)
{
    if (in.pendingWebCommand)
        return BarDisplayMode::WebCommand;
    if (in.executedCommandIcon)
        return BarDisplayMode::CommandExecuted;
    if (in.isActiveRecordingMode)
        return BarDisplayMode::ActiveRecordingMode;
    if (in.barStandsAside)
        return restingPrompt(in, BarDisplayMode::StandAside);
    if (in.isRecording)
        return BarDisplayMode::Recording;
    if (in.isTranscribing || in.isInserting)
        return BarDisplayMode::Working;
    if (in.flash == TakeFlash::Typed)
        return BarDisplayMode::FlashTyped;
    if (in.flash == TakeFlash::LimitReached)
        return BarDisplayMode::FlashLimitReached;
    if (in.isDemoing)
        return BarDisplayMode::Demo;
    return restingPrompt(in, BarDisplayMode::Idle);
}

int animationGroup(BarDisplayMode mode)
{
    switch (mode) {
    case BarDisplayMode::WebCommand:
        return 1;
    case BarDisplayMode::CommandExecuted:
        return 2;
    case BarDisplayMode::ActiveRecordingMode:
        return 3;
    case BarDisplayMode::StandAside:
    case BarDisplayMode::SignIn:
    case BarDisplayMode::AllowAccess:
    case BarDisplayMode::Idle:
        return 0;
    case BarDisplayMode::Recording:
        return 4;
    case BarDisplayMode::Working:
        return 5;
    case BarDisplayMode::FlashTyped:
        return 6;
    case BarDisplayMode::FlashLimitReached:
        return 8;
    case BarDisplayMode::Demo:
        return 9;
    }
    return 0;
}

QString name(BarDisplayMode mode)
{
    switch (mode) {
    case BarDisplayMode::WebCommand:
        return QStringLiteral("webCommand");
    case BarDisplayMode::CommandExecuted:
        return QStringLiteral("commandExecuted");
    case BarDisplayMode::ActiveRecordingMode:
        return QStringLiteral("activeRecordingMode");
    case BarDisplayMode::StandAside:
        return QStringLiteral("standAside");
    case BarDisplayMode::SignIn:
        return QStringLiteral("signIn");
    case BarDisplayMode::AllowAccess:
        return QStringLiteral("allowAccess");
    case BarDisplayMode::Idle:
        return QStringLiteral("idle");
    case BarDisplayMode::Recording:
        return QStringLiteral("recording");
    case BarDisplayMode::Working:
        return QStringLiteral("working");
    case BarDisplayMode::FlashTyped:
        return QStringLiteral("flashTyped");
    case BarDisplayMode::FlashLimitReached:
        return QStringLiteral("flashLimitReached");
    case BarDisplayMode::Demo:
        return QStringLiteral("demo");
    }
    return {};
}

} // namespace bardisplaymode
