#pragma once
// No haptic hardware on Linux desktops: every pattern is dropped.
#include "platform/HapticPerformer.h"

class LinuxHapticPerformer : public HapticPerformer {
public:
    void perform(Pattern) override {}
};
