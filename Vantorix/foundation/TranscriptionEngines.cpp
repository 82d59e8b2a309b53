#include "foundation/TranscriptionEngines.h"

namespace transcriptionengines {

const QList<QPair<QString, QString>> &all()
{
    static const QList<QPair<QString, QString>> engines{
        {QStringLiteral("server"), QStringLiteral("Server (cloud)")},
        {QStringLiteral("appleSpeech"), QStringLiteral("Apple Speech (native)")},
        {QStringLiteral("moonshine"), QStringLiteral("Moonshine Tiny (local)")},
        {QStringLiteral("whisperLargeV3"), QStringLiteral("Whisper large-v3 4-bit (MLX)")},
        {QStringLiteral("whisperTurbo"), QStringLiteral("Whisper turbo 4-bit (MLX)")},
        {QStringLiteral("whisperKit"), QStringLiteral("WhisperKit (CoreML)")},
    };
    return engines;
}

} // namespace transcriptionengines
