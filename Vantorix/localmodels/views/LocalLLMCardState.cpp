#include "localmodels/views/LocalLLMCardState.h"

LocalLLMCardState LocalLLMCardState::of(const LocalLLMService::InstallPhase &phase, bool installed)
{
    using Kind = LocalLLMService::InstallPhase::Kind;
    LocalLLMCardState s;
    s.icon = installed ? Icon::Installed : Icon::Chip;
    switch (phase.kind) {
    case Kind::Running:
        s.status = phase.text;
        s.tone = Tone::Secondary;
        s.cancellable = true;
        break;
    case Kind::Failed:
        s.status = phase.text;
        s.tone = Tone::Red;
        break;
    case Kind::Idle:
    case Kind::Done:
        s.status = installed ? QStringLiteral("Installed · ready in chat")
                             : QStringLiteral("~2.4 GB · runs on this computer");
        s.tone = installed ? Tone::Green : Tone::Secondary;
        break;
    }
    // A running install shows its progress; else an installed model its mark.
    s.control = phase.kind == Kind::Running ? Control::Progress : installed ? Control::InstalledMark : Control::Button;
    s.buttonText = phase.kind == Kind::Failed ? QStringLiteral("Retry") : QStringLiteral("Download");
    return s;
}
