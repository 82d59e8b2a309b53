#pragma once
// The desktop's wish for less motion: animations that take no time or stop.
// The Linux implementation reads GNOME's "enable-animations" (off means
// reduce motion) where that setting exists; elsewhere motion stays on. The
// memory one answers what a test sets.

class MotionPreference {
public:
    virtual ~MotionPreference() = default;
    virtual bool reduceMotion() const = 0;
};

// Without a desktop to ask: motion as usual.
class UsualMotion : public MotionPreference {
public:
    bool reduceMotion() const override { return false; }
};

class MemoryMotionPreference : public MotionPreference {
public:
    bool reduceMotion() const override { return reduce; }
    bool reduce = false;
};
