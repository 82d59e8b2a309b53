#include "localmodels/ASREngine.h"

const QList<ASREngine> &ASREngine::all()
{
    using I = Id;
    static const QList<ASREngine> engines{
        {I::server, QStringLiteral("server"), QStringLiteral("Server (cloud)"), {}, {}},
        {I::appleSpeech, QStringLiteral("appleSpeech"), QStringLiteral("Apple Speech (native)"), {}, {}},
        {I::moonshine, QStringLiteral("moonshine"), QStringLiteral("Moonshine Tiny (local)"),
         QStringLiteral("moonshine"), QStringLiteral("moonshine/tiny")},
        {I::whisperLargeV3, QStringLiteral("whisperLargeV3"), QStringLiteral("Whisper large-v3 4-bit (MLX)"),
         QStringLiteral("mlx"), QStringLiteral("mlx-community/whisper-large-v3-4bit")},
        {I::whisperTurbo, QStringLiteral("whisperTurbo"), QStringLiteral("Whisper turbo 4-bit (MLX)"),
         QStringLiteral("mlx"), QStringLiteral("mlx-community/whisper-large-v3-turbo-4bit")},
        {I::whisperKit, QStringLiteral("whisperKit"), QStringLiteral("WhisperKit (CoreML)"), {}, {}},
    };
    return engines;
}

const ASREngine &ASREngine::of(Id id)
{
    for (const ASREngine &e : all())
        if (e.id == id)
            return e;
    return all().first();
}

const ASREngine &ASREngine::named(const QString &rawValue)
{
    for (const ASREngine &e : all())
        if (e.rawValue == rawValue)
            return e;
    return all().first();
}
