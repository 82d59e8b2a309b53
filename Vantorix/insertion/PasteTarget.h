#pragma once
// One field of one application that text can be inserted into.

#include "platform/FrontmostApplication.h"
#include "platform/desktop/Accessibility.h"

#include <QString>
#include <optional>

struct SelectionSnapshot {
    QString value;
    TextRange range; // inside value, UTF-16 units
    bool operator==(const SelectionSnapshot &) const = default;
};

struct PasteTarget {
    ElementRef element;
    qint64 pid = 0;
    std::optional<QString> appName;
    bool prefersKeyboardInsertion = false;
    ElementRef window;
    std::optional<SelectionSnapshot> selection;
    // The application as it was when the target was made.
    RunningApplication application;
};
