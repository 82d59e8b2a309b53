#pragma once
// An element of another application as the accessibility service hands it
// out: a held reference to the library's object, with what its toolkit
// counts offsets in. The reference goes back on the worker thread, whichever
// thread lets the element go.

#include "platform/desktop/Accessibility.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

#undef signals // GLib headers use the word
#include <atspi/atspi.h>

namespace atspiaccess {

// The worker thread's object, where elements hand back their references
// (none: the service is gone and they are let go where they are).
void setReleaseThread(QObject *worker);

struct AtspiElement : AccessibleElement {
    AtspiElement(AtspiAccessible *a, bool utf16);
    ~AtspiElement() override;
    bool sameAs(const AccessibleElement &other) const override
    {
        auto *o = dynamic_cast<const AtspiElement *>(&other);
        return o && o->bus == bus && o->path == path;
    }
    AtspiAccessible *acc;
    bool qtOffsets; // offsets are UTF-16 units (Qt), else characters
    QString bus, path;
    // The element's role once read (worker thread only): asked once, not
    // at every word read from it.
    mutable std::optional<AtspiRole> role;
    // A toolkit counting characters: its text had no character outside the
    // Basic Multilingual Plane when last read whole, so its offsets were
    // UTF-16 units (worker thread only).
    mutable bool unitsAreCharacters = false;
    // The ancestors that cut what of it shows, once found (worker thread
    // only; each held).
    mutable std::optional<std::vector<AtspiAccessible *>> clips;
};

inline AtspiAccessible *accOf(const ElementRef &e)
{
    auto *a = dynamic_cast<const AtspiElement *>(e.get());
    return a ? a->acc : nullptr;
}
inline bool qtOffsetsOf(const ElementRef &e)
{
    auto *a = dynamic_cast<const AtspiElement *>(e.get());
    return a && a->qtOffsets;
}

} // namespace atspiaccess
