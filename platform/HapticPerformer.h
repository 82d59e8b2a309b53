#pragma once
// Haptic feedback. Linux desktops have no trackpad haptics: the Linux
// performer does nothing; the memory performer records the patterns.

#include <QList>

class HapticPerformer {
public:
    enum class Pattern { Generic, Alignment, LevelChange };
    virtual ~HapticPerformer() = default;
    virtual void perform(Pattern pattern) = 0;
};
