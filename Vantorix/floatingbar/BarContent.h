#pragma once
// Pure rules of the bar's content views: tints, labels, pill sizes, the hold
// hint's keycaps, and what a click on the bar does.

#include "floatingbar/BarDisplayMode.h"
#include "floatingbar/MissingAccess.h"
#include "floatingbar/TakeFlash.h"
#include "foundation/RecordingMode.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <functional>
#include <optional>

namespace barcontent {

// Recording: amber for chat, cyan for a translated take, else blue.
QColor recordingAccent(RecordingMode mode, bool translated);
// "Chat", "→ ES", or none.
std::optional<QString> modeLabel(RecordingMode mode, const std::optional<QString> &translationTarget);
QColor transcribingTint(RecordingMode mode, bool hasTarget);
QColor hintTint(RecordingMode mode);
QColor flashTint(TakeFlash flash, RecordingMode mode);

// The first-step pill.
struct FirstStep {
    bool signIn = false;
    MissingAccess access = MissingAccess::Microphone; // when not signIn
};
QString firstStepTitle(const FirstStep &step);
QString firstStepAccessibleName(const FirstStep &step);
QColor firstStepTint(const FirstStep &step);
QColor firstStepSymbolColor(const FirstStep &step);

// What the resting bar shows: the first step (sign-in, access) before all;
// then, while signed in and the service cannot be reached, a pill that says
// so, which yields to the hover hint under the pointer; else the hover hint
// or the resting handle.
enum class RestingView { Handle, HoldHint, FirstStep, ServiceUnreachable };
struct RestingInputs {
    bool isHovered = false;
    bool isSignedOut = false;
    bool missingAccess = false;
    bool serviceUnreachable = false;
};
RestingView restingView(const RestingInputs &in);
// "Service unreachable": the pill's whole text.
QString serviceUnreachableTitle();
// "Service unreachable — dictations are kept": the bar's tooltip meanwhile.
QString serviceUnreachableDescription();

// The part of the bar that is visible and clickable, in window coordinates.
struct PillInputs {
    bool pendingWebCommand = false;
    bool activeModeOrCommandIcon = false;
    bool barStandsAside = false;
    bool needsFirstStep = false;
    bool busy = false; // recording, transcribing, inserting or the limit flash
    bool isSignedOut = false;
    bool missingAccess = false;
    bool serviceUnreachable = false; // signed in, the service out of reach
};
QRectF visiblePillRect(const PillInputs &in, QSizeF window);

// What a short click on the bar does.
enum class ClickAction { None, OpenUpgrade, SignIn, OpenPermissions };
ClickAction clickAction(std::optional<TakeFlash> flash, bool isOnNotch, bool isSignedOut, bool missingAccess);
// A release is a click when it comes under 0.35 s after the press, less than
// 4 points from it.
bool isClick(qint64 heldMs, double distance);

} // namespace barcontent
