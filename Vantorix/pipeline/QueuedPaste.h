#pragma once
// A finished take's text that waits for the capture to end, with the field it
// was meant for.

#include "insertion/core/PasteDestination.h"

#include <QString>
#include <optional>

struct QueuedPaste {
    QString text;
    std::optional<PasteDestination> destination;
};
