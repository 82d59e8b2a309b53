#pragma once
// MotionPreference over GSettings: org.gnome.desktop.interface
// "enable-animations", read when asked (a memory-mapped dconf read, no I/O
// wait). Without the schema or the key motion stays on.

#include "platform/desktop/MotionPreference.h"

struct _GSettings;

class GnomeMotionPreference : public MotionPreference {
public:
    GnomeMotionPreference();
    ~GnomeMotionPreference() override;
    bool reduceMotion() const override;

private:
    _GSettings *m_settings = nullptr;
};
