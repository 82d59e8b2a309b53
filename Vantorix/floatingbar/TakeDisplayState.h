#pragma once
// The snapshot of a take's progress from which the notch island and the screen
// glow derive what they show.

#include "floatingbar/TakeFlash.h"

#include <optional>

struct TakeDisplayState {
    bool recording = false;
    bool keyReleased = false;
    bool transcribing = false;
    bool inserting = false;
    bool activeMode = false;
    std::optional<TakeFlash> flash;
    bool operator==(const TakeDisplayState &) const = default;
};
