#include "foundation/TranscriptionEngines.h"

namespace transcriptionengines {

const QList<QPair<QString, QString>> &all()
{
    static const QList<QPair<QString, QString>> engines{
        {QStringLiteral("server"), QStringLiteral("Server (cloud)")},
        {QStringLiteral("appleSpeech"), QStringLiteral("Pocketsphinx (on this computer)")},
        {QStringLiteral("moonshine"), QStringLiteral("Moonshine Tiny (local)")},
        {QStringLiteral("whisperLargeV3"), QStringLiteral("Whisper large-v3 (torch)")},
        {QStringLiteral("whisperTurbo"), QStringLiteral("Whisper large-v3 turbo (torch)")},
        {QStringLiteral("whisperKit"), QStringLiteral("WhisperKit (CoreML)")},
    };
    return engines;
}

QString notAvailableNote(const QString &reason)
{
    return QStringLiteral("Not available on this computer: ") + reason;
}

QString notAvailableTitle(const QString &name, const QString &reason)
{
    return name + QString::fromUtf8(" — ") + notAvailableNote(reason);
}

QString notAvailableTitle(const QString &name)
{
    return name + QString::fromUtf8(" — Not available on this computer");
}

} // namespace transcriptionengines
