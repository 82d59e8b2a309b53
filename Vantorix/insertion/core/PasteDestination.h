#pragma once
// Where a take's text is to go: the field remembered when the take ended, or
// none. The record of the field belongs to the insertion subsystem; the
// dictation pipeline only keeps it with a waiting result.

#include <memory>

struct PasteTarget;

struct PasteDestination {
    std::shared_ptr<const PasteTarget> target;
};
