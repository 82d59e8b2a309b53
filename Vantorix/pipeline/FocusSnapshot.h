#pragma once
// What the insertion side knows about the focus when a take starts.

#include <QVariantMap>
#include <optional>

struct FocusSnapshot {
    std::optional<QVariantMap> fieldInfo;
    bool textInputFocused = false;
};
