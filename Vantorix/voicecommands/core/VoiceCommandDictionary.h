#pragma once
// The trigger phrases of the user's voice shortcuts as dictionary entries, so
// that the transcription spells them the way the shortcuts expect.

#include "foundation/VoiceCommand.h"

#include <QList>
#include <QMap>
#include <QString>

// One {"word": phrase} per trigger phrase, each phrase once (compared in lower
// case), in command order.
QList<QMap<QString, QString>> voiceCommandDictionaryEntries(const QList<VoiceCommand> &commands);
