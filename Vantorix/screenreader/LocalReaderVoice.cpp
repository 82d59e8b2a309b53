#include "screenreader/LocalReaderVoice.h"

#include "Lectorine/engine/AzureFailure.h"
#include "Lectorine/interface/core/ScreenWords.h"
#include "localmodels/LocalTTSService.h"
#include "localmodels/TimedSpeech.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QPointer>

#include <algorithm>

namespace {
// How many words ahead a token is looked for (flite leaves out a word it
// does not speak, a dash or a lone mark).
constexpr int kLookAhead = 4;
} // namespace

LocalReaderVoice::LocalReaderVoice(LocalTTSService &tts, std::function<QString()> kokoroVoice)
    : m_tts(tts), m_kokoroVoice(std::move(kokoroVoice))
{}

bool LocalReaderVoice::usesKokoro() const
{
    return m_tts.isInstalled(LocalTTSService::Engine::kokoro);
}

bool LocalReaderVoice::isAvailable() const
{
    return usesKokoro() || m_tts.isInstalled(LocalTTSService::Engine::flite);
}

QString LocalReaderVoice::name() const
{
    return LocalTTSService::displayName(usesKokoro() ? LocalTTSService::Engine::kokoro
                                                     : LocalTTSService::Engine::flite);
}

void LocalReaderVoice::cancelAll()
{
    ++m_generation;
}

QList<AzureMark> LocalReaderVoice::marks(const QString &text, const QList<SpokenWord> &spoken)
{
    const QList<WordRange> words = screenwords::ranges(text);
    // A run without the marks around it ("(paren)," reads "paren").
    const auto bare = [&text](const WordRange &w) {
        QStringView run = QStringView(text).mid(w.location, w.length);
        while (!run.isEmpty() && !run.front().isLetterOrNumber())
            run = run.mid(1);
        while (!run.isEmpty() && !run.back().isLetterOrNumber())
            run.chop(1);
        return run;
    };
    QList<AzureMark> out;
    int next = 0;
    const auto mark = [&out](double seconds, int word) {
        // A word spoken as several tokens keeps its first time.
        if (out.isEmpty() || out.last().word != word)
            out.append(AzureMark{seconds * 1000.0, word});
    };
    for (const SpokenWord &token : spoken) {
        if (token.text.isEmpty() || next >= words.size())
            continue;
        const int last = std::min<int>(int(words.size()) - 1, next + kLookAhead);
        int found = -1;
        for (int w = next; w <= last && found < 0; ++w)
            if (bare(words[w]).compare(token.text, Qt::CaseInsensitive) == 0)
                found = w;
        if (found >= 0) {
            mark(token.start, found);
            next = found + 1;
            continue;
        }
        // Part of a run the voice read as several tokens ("e-mail", "3.5").
        for (int w = next; w <= last; ++w)
            if (QStringView(text).mid(words[w].location, words[w].length).contains(token.text, Qt::CaseInsensitive)) {
                mark(token.start, w);
                next = w;
                break;
            }
    }
    return out;
}

QCoro::Task<AzureAudio> LocalReaderVoice::synthesize(QString text, QString voiceName)
{
    Q_UNUSED(voiceName);
    const quint64 generation = m_generation;
    QPointer<LocalTTSService> tts(&m_tts);
    std::optional<TimedSpeech> spoken;
    if (usesKokoro()) {
        QCoro::Task<std::optional<QString>> making = m_tts.synthesizeKokoro(
            text, m_kokoroVoice ? m_kokoroVoice() : QString());
        if (const std::optional<QString> file = co_await making)
            spoken = TimedSpeech{*file, {}};
    } else {
        QCoro::Task<std::optional<TimedSpeech>> making = m_tts.synthesizeFliteTimed(text);
        spoken = co_await making;
    }
    // The reader object outlives its syntheses (the feature cancels them
    // before it goes); the service may not.
    if (!tts)
        throw SynthesisCancelled();
    QByteArray clip;
    if (spoken) {
        clip = regularfile::read(spoken->file, kMostClipBytes).bytes.value_or(QByteArray());
        QFile::remove(spoken->file);
    }
    if (generation != m_generation)
        throw SynthesisCancelled();
    if (clip.isEmpty())
        throw AzureFailure(QStringLiteral("The local voice could not read this text."));
    co_return AzureAudio{clip, marks(text, spoken->words)};
}
