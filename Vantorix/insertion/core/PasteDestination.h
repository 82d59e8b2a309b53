#pragma once
// Where a take's text is to go: the field remembered when the take ended, or
// none. The record of the field belongs to the insertion subsystem; the
// dictation pipeline only keeps it with a waiting result.

#include <QtGlobal>

#include <memory>

struct ElementState;
struct PasteTarget;

struct PasteDestination {
    std::shared_ptr<const PasteTarget> target;
    // The target's state as read while it had the focus, when the destination
    // was just read from the focused field; none for a remembered one.
    std::shared_ptr<const ElementState> focusedState;
    // The process in front when the destination was read, when it is not on
    // the accessibility bus at all (0: it is, or nothing was read).
    qint64 frontWithoutAccessibility = 0;
};
