#include "voicecommands/core/VoiceCommandDictionary.h"

#include <QSet>

QList<QMap<QString, QString>> voiceCommandDictionaryEntries(const QList<VoiceCommand> &commands)
{
    QList<QMap<QString, QString>> entries;
    QSet<QString> seen;
    for (const auto &command : commands) {
        for (const QString &phrase : command.triggerPhrases()) {
            const QString key = phrase.toLower();
            if (seen.contains(key))
                continue;
            seen.insert(key);
            entries.append({{QStringLiteral("word"), phrase}});
        }
    }
    return entries;
}
