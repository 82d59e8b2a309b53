#pragma once
// The floating bar's display mode, derived from the view model and the bar
// status; never stored.

#include "floatingbar/MissingAccess.h"
#include "floatingbar/TakeFlash.h"

#include <QString>
#include <optional>

enum class BarDisplayMode {
    WebCommand,
    CommandExecuted,
    ActiveRecordingMode,
    StandAside,
    SignIn,
    AllowAccess,
    Idle,
    Recording,
    Working,
    FlashTyped,
    FlashLimitReached,
    Demo,
};

namespace bardisplaymode {

struct Inputs {
    bool pendingWebCommand = false;
    bool executedCommandIcon = false;
    bool isActiveRecordingMode = false;
    bool isRecording = false;
    bool isTranscribing = false;
    bool barStandsAside = false;
    bool isSignedOut = false;
    std::optional<MissingAccess> missingAccess;
    bool isInserting = false;
    std::optional<TakeFlash> flash;
    bool isDemoing = false;
};

BarDisplayMode derive(const Inputs &in);
// The resting modes share group 0; every other mode has its own.
int animationGroup(BarDisplayMode mode);
QString name(BarDisplayMode mode);

} // namespace bardisplaymode
