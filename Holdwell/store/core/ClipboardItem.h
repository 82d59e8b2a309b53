#pragma once
// One clipboard history entry, as far as code outside the clipboard store reads it.

#include <QString>
#include <optional>

struct ClipboardItem {
    // The application the item was copied from; absent when it was not recorded.
    std::optional<QString> sourceApplication;
};
