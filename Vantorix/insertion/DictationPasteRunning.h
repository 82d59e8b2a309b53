#pragma once
// One insertion under way, shared by the controller's files.

#include "insertion/DictationPasteController.h"

struct DictationPasteController::Running {
    PendingInsertion request;
    QString text;
    std::optional<Target> target;
    QString targetSource;
    qint64 startMs = 0;
    bool stillFocused = false;
    bool concealed = false;
    // The application in front, typed or pasted into by the keyboard alone
    // because its text cannot be read (off the accessibility bus, a terminal).
    std::optional<QString> keyboardOnlyApp;
    // That window's application.
    std::optional<RunningApplication> keyboardOnlyWindow;
};
