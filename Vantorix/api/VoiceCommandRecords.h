#pragma once
// Envelopes of the voice command endpoints, and the request bodies built from
// the shortcut pages' inputs.

#include "foundation/VoiceCommand.h"
#include "voicecommands/core/VoiceCommandInputs.h"

#include <QJsonObject>
#include <QList>

struct VoiceCommandsResponse {
    bool success = false;
    QList<VoiceCommand> commands;
    qint64 count = 0;

    static VoiceCommandsResponse fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
};

struct ActionsCatalogResponse {
    bool success = false;
    QList<ActionCatalogEntry> actions;
    qint64 count = 0;

    static ActionsCatalogResponse fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
};

struct SingleVoiceCommandResponse {
    bool success = false;
    VoiceCommand command;

    static SingleVoiceCommandResponse fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
};

// Every field; "action_config" only when the map holds an entry.
QJsonObject voiceCommandCreateBody(const VoiceCommandCreateInput &input);
// Only the fields that are present; "action_config" whenever present.
QJsonObject voiceCommandUpdateBody(const VoiceCommandUpdateInput &input);
