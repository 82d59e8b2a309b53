#pragma once
// What the on-device model card shows for an install phase and whether the
// model is installed: the icon, the status line and the one control.

#include "localmodels/LocalLLMService.h"

#include <QString>

struct LocalLLMCardState {
    enum class Icon { Chip, Installed };
    enum class Tone { Secondary, Green, Red };
    enum class Control { Progress, InstalledMark, Button };

    Icon icon = Icon::Chip;
    QString status;
    Tone tone = Tone::Secondary;
    Control control = Control::Button;
    QString buttonText; // "Download" or "Retry"
    bool cancellable = false; // a running install can be cancelled

    static LocalLLMCardState of(const LocalLLMService::InstallPhase &phase, bool installed);
};
