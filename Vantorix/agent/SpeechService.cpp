#include "agent/SpeechService.h"

#include "foundation/FileLog.h"

#include <QLocale>
#include <QPointer>

SpeechService::SpeechService(SpeechSynth &synth, QObject *parent) : QObject(parent), m_synth(synth)
{
    QPointer<SpeechService> self(this);
    m_synth.setEndHandler([self](quint64 utterance, bool finished) {
        if (self)
            self->ended(utterance, finished);
    });
}

SpeechService::~SpeechService()
{
    m_synth.setEndHandler({});
}

double SpeechService::clampedRate(double rate)
{
    return qBound(SpeechSynth::kMinRate, rate, SpeechSynth::kMaxRate);
}

std::optional<SpeechVoice> SpeechService::bestVoice(const QList<SpeechVoice> &voices, const QStringList &preferred)
{
    if (voices.isEmpty())
        return std::nullopt;
    const QString first = preferred.isEmpty() ? QStringLiteral("en") : preferred.first();
    const QString wanted = first.left(2).toLower();
    // A locale's tag, lower case with hyphens; a bare language stands for its
    // main region ("en" is "en-us", as Qt names a US voice's language). The
    // tag is compared as written: Qt takes a region it does not know
    // ("en-029", the Caribbean) for the language's main one.
    auto tagOf = [](const QString &language) {
        QString tag = language.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
        if (!tag.contains(QLatin1Char('-')))
            tag = QLocale(language).name().toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
        return tag;
    };
    const QString wantedLocale = tagOf(first);
    auto languageScore = [&wanted, &wantedLocale, &tagOf](const SpeechVoice &v) {
        const QString language = v.language.toLower();
        if (language.startsWith(wanted))
            return tagOf(v.language) == wantedLocale ? 3 : 2;
        return language.startsWith(QLatin1String("en")) ? 1 : 0;
    };
    auto quality = [](const SpeechVoice &v) { return v.quality >= 3 ? 3 : v.quality == 2 ? 2 : 1; };
    SpeechVoice best = voices.first();
    for (const SpeechVoice &v : voices) {
        if (quality(v) > quality(best) || (quality(v) == quality(best) && languageScore(v) > languageScore(best)))
            best = v;
    }
    // A plain voice of the language but of another region ("English
    // (Caribbean)" for a US user) is not chosen: the synthesiser's own
    // default for the language speaks instead.
    if (languageScore(best) == 2 && quality(best) == 1)
        return std::nullopt;
    return best;
}

void SpeechService::setSpeaking(bool speaking, std::optional<QString> voice)
{
    m_voice = std::move(voice);
    if (m_speaking == speaking)
        return;
    m_speaking = speaking;
    Q_EMIT isSpeakingChanged(speaking);
}

void SpeechService::speak(const QString &text, const QString &voiceIdentifier, double rate,
                          std::function<void()> completion)
{
    stop();
    m_completion = std::move(completion);
    const QList<SpeechVoice> voices = m_synth.voices();
    std::optional<SpeechVoice> voice;
    for (const SpeechVoice &v : voices)
        if (!voiceIdentifier.isEmpty() && v.identifier == voiceIdentifier)
            voice = v;
    if (!voice)
        voice = bestVoice(voices, m_synth.preferredLanguages());
    const std::optional<QString> id = voice ? std::optional<QString>(voice->identifier) : std::nullopt;
    setSpeaking(true, id);
    verboseLog(
        QStringLiteral("[SpeechService] Speaking with %1").arg(id.value_or(QStringLiteral("the default voice"))));
    m_utterance = m_synth.speak(text, id, clampedRate(rate));
}

void SpeechService::stop()
{
    m_completion = nullptr;
    const bool speaking = m_utterance != 0;
    m_utterance = 0; // a late report of the stopped utterance changes nothing
    if (speaking)
        m_synth.stop();
    setSpeaking(false, std::nullopt);
}

void SpeechService::ended(quint64 utterance, bool finished)
{
    if (utterance == 0 || utterance != m_utterance)
        return;
    m_utterance = 0;
    setSpeaking(false, std::nullopt);
    std::function<void()> completion = std::exchange(m_completion, nullptr);
    if (finished && completion)
        completion();
}

#include "moc_SpeechService.cpp"
