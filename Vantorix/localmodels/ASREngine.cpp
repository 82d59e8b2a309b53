#include "localmodels/ASREngine.h"

const QList<ASREngine> &ASREngine::all()
{
    using I = Id;
    // The rows name what runs: the system's pocketsphinx, Whisper on Debian's
    // torch; the two that need another system's runtime say why they cannot run.
    static const QList<ASREngine> engines{
        {I::server, QStringLiteral("server"), QStringLiteral("Server (cloud)"), {}, {}, {}, {}},
        {I::appleSpeech,
         QStringLiteral("appleSpeech"),
         QStringLiteral("Pocketsphinx (on this computer)"),
         QStringLiteral("pocketsphinx"),
         QStringLiteral("en-us"),
         {},
         {}},
        {I::moonshine,
         QStringLiteral("moonshine"),
         QStringLiteral("Moonshine Tiny (local)"),
         QStringLiteral("moonshine"),
         QStringLiteral("moonshine/tiny"),
         {},
         QStringLiteral("its runtime is not packaged for Debian")},
        {I::whisperLargeV3,
         QStringLiteral("whisperLargeV3"),
         QStringLiteral("Whisper large-v3 (torch)"),
         QStringLiteral("whisper"),
         QStringLiteral("whisper-large-v3"),
         QStringLiteral("vantorix/whisper-large-v3"),
         {}},
        {I::whisperTurbo,
         QStringLiteral("whisperTurbo"),
         QStringLiteral("Whisper large-v3 turbo (torch)"),
         QStringLiteral("whisper"),
         QStringLiteral("whisper-large-v3-turbo"),
         QStringLiteral("vantorix/whisper-large-v3-turbo"),
         {}},
        {I::whisperKit,
         QStringLiteral("whisperKit"),
         QStringLiteral("WhisperKit (CoreML)"),
         {},
         {},
         {},
         QStringLiteral("it needs Core ML, which Linux does not have")},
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
