#pragma once
// The fields of a new voice command, and of a change to one.

#include "foundation/VoiceCommand.h"

#include <QString>
#include <optional>

struct VoiceCommandCreateInput {
    QString triggerPhrase;
    QString matchMode;
    QString actionType;
    StringMap actionConfig;
    QString iconName;
    QString iconColor;
    bool isEnabled = true;
    qint64 sortOrder = 0;

    friend bool operator==(const VoiceCommandCreateInput &, const VoiceCommandCreateInput &) = default;
};

// An absent field leaves that property of the stored command unchanged.
struct VoiceCommandUpdateInput {
    std::optional<QString> triggerPhrase;
    std::optional<QString> matchMode;
    std::optional<QString> actionType;
    std::optional<StringMap> actionConfig;
    std::optional<QString> iconName;
    std::optional<QString> iconColor;
    std::optional<bool> isEnabled;
    std::optional<qint64> sortOrder;

    friend bool operator==(const VoiceCommandUpdateInput &, const VoiceCommandUpdateInput &) = default;
};
