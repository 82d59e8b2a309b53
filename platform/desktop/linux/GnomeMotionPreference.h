#pragma once
// MotionPreference over GSettings: org.gnome.desktop.interface
// "enable-animations", read when asked (a memory-mapped dconf read, no I/O
// wait). The settings are opened at the first question, not before: opening
// them loads GIO's settings module and starts dconf's worker thread, which a
// program at rest does not need (about 1.5 ms, once). Without the schema or
// the key motion stays on.

#include "platform/desktop/MotionPreference.h"

struct _GSettings;

class GnomeMotionPreference : public MotionPreference {
public:
    GnomeMotionPreference() = default;
    ~GnomeMotionPreference() override;
    GnomeMotionPreference(const GnomeMotionPreference &) = delete;
    GnomeMotionPreference &operator=(const GnomeMotionPreference &) = delete;
    bool reduceMotion() const override;
    // Whether the settings have been opened (by a first question).
    bool isOpen() const { return m_opened; }

private:
    void open() const;

    mutable bool m_opened = false;
    mutable _GSettings *m_settings = nullptr;
};
