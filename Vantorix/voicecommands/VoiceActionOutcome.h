#pragma once
// What carrying out one decision did, in one line for the user.

#include <QString>
#include <optional>

struct VoiceActionOutcome {
    bool success = false;
    QString message;
    QString iconName;
    // Text to type once the action is done (a pressed menu command's content).
    std::optional<QString> followUpText;

    bool operator==(const VoiceActionOutcome &) const = default;
};
