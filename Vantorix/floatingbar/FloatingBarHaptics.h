#pragma once
// The haptic feedback that accompanies a take, by island phase.

#include "floatingbar/NotchIslandPhase.h"

class HapticPerformer;
class Scheduler;
class UserDefaults;

class FloatingBarHaptics {
public:
    FloatingBarHaptics(HapticPerformer &performer, UserDefaults &defaults, Scheduler &scheduler);

    // The stored Bool; missing or of another type: on.
    bool isEnabled() const;
    // One pattern at once; `listening` plays its pattern a second time 90 ms later.
    void perform(NotchIslandPhase phase);

private:
    HapticPerformer &m_performer;
    UserDefaults &m_defaults;
    Scheduler &m_scheduler;
};
