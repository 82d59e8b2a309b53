#pragma once
// What the voice shortcuts page asks of the service. APIShortcutsClient sends
// it through the program's REST client; a failure throws the client's error.

#include "foundation/VoiceCommand.h"
#include "voicecommands/core/VoiceCommandInputs.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class ShortcutsClient {
public:
    virtual ~ShortcutsClient() = default;
    virtual QCoro::Task<QList<VoiceCommand>> fetchCommands() = 0;
    virtual QCoro::Task<VoiceCommand> createCommand(VoiceCommandCreateInput input) = 0;
    virtual QCoro::Task<VoiceCommand> updateCommand(QString id, VoiceCommandUpdateInput input) = 0;
    virtual QCoro::Task<void> deleteCommand(QString id) = 0;
};
