#include "floatingbar/BarContent.h"

#include "floatingbar/BarPalette.h"

#include <algorithm>

namespace barcontent {

QColor recordingAccent(RecordingMode mode, bool translated)
{
    if (mode == RecordingMode::ChatCompletion)
        return barpalette::chatAmber();
    return translated ? barpalette::translateCyan() : barpalette::brandBlue();
}

std::optional<QString> modeLabel(RecordingMode mode, const std::optional<QString> &translationTarget)
{
    if (mode == RecordingMode::ChatCompletion)
        return QStringLiteral("Chat");
    if (translationTarget)
        return QStringLiteral("→ ") + translationTarget->toUpper();
    return std::nullopt;
}

QColor transcribingTint(RecordingMode mode, bool hasTarget)
{
    return recordingAccent(mode, hasTarget);
}

QColor hintTint(RecordingMode mode)
{
    return mode == RecordingMode::ChatCompletion ? barpalette::chatAmber() : barpalette::brandBlue();
}

QColor flashTint(TakeFlash flash, RecordingMode mode)
{
    return flash == TakeFlash::LimitReached || mode == RecordingMode::ChatCompletion ? barpalette::chatAmber()
                                                                                     : barpalette::brandBlue();
}

QString firstStepTitle(const FirstStep &step)
{
    return step.signIn ? QStringLiteral("Sign in") : QStringLiteral("Allow access");
}

QString firstStepAccessibleName(const FirstStep &step)
{
    if (step.signIn)
        return QStringLiteral("Sign in to dictate");
    return step.access == MissingAccess::Microphone ? QStringLiteral("Allow the microphone to dictate")
                                                    : QStringLiteral("Allow Accessibility to dictate");
}

QColor firstStepTint(const FirstStep &step)
{
    return step.signIn ? barpalette::brandBlue() : barpalette::pillAmber();
}

QColor firstStepSymbolColor(const FirstStep &step)
{
    return step.signIn ? barpalette::accentBlue() : barpalette::pillAmber();
}

RestingView restingView(const RestingInputs &in)
{
    if (in.isSignedOut || in.missingAccess)
        return RestingView::FirstStep;
    if (in.isHovered)
        return RestingView::HoldHint;
    return in.serviceUnreachable ? RestingView::ServiceUnreachable : RestingView::Handle;
}

QString serviceUnreachableTitle()
{
    return QStringLiteral("Service unreachable");
}

QString serviceUnreachableDescription()
{
    return QString::fromUtf8("Service unreachable — dictations are kept");
}

QRectF visiblePillRect(const PillInputs &in, QSizeF window)
{
    const double w = window.width(), h = window.height();
    auto centred = [&](double pw, double ph) {
        pw = std::min(pw, w);
        ph = std::min(ph, h);
        return QRectF(w / 2 - pw / 2, h / 2 - ph / 2, pw, ph);
    };
    auto small = [&] {
        if (in.isSignedOut)
            return centred(112, 40);
        if (in.missingAccess)
            return centred(148, 40);
        if (in.serviceUnreachable)
            return centred(184, 40);
        return centred(104, 40);
    };
    if (in.pendingWebCommand)
        return QRectF(0, 0, w, h);
    if (in.activeModeOrCommandIcon)
        return centred(w, std::min(56.0, h));
    if (in.barStandsAside)
        return in.needsFirstStep ? small() : QRectF();
    if (in.busy)
        return centred(w, std::min(56.0, h));
    return small();
}

ClickAction clickAction(std::optional<TakeFlash> flash, bool isOnNotch, bool isSignedOut, bool missingAccess)
{
    if (flash == TakeFlash::LimitReached && !isOnNotch)
        return ClickAction::OpenUpgrade;
    if (isSignedOut)
        return ClickAction::SignIn;
    if (missingAccess)
        return ClickAction::OpenPermissions;
    return ClickAction::None;
}

bool isClick(qint64 heldMs, double distance)
{
    return heldMs < 350 && distance < 4;
}

} // namespace barcontent
