#pragma once
#include "platform/desktop/FocusEvents.h"

// Focus announcements that a test makes by hand.
class MemoryFocusEvents : public FocusEvents {
public:
    bool isAvailable() const override { return m_available; }
    void setAvailable(bool available)
    {
        m_available = available;
        Q_EMIT availabilityChanged(available);
    }
    void announce() { Q_EMIT changed(); }

private:
    bool m_available = true;
};
