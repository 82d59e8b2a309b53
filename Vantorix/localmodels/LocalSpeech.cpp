#include "localmodels/LocalSpeech.h"

#include "foundation/DetachedTask.h"

#include <QPointer>

LocalSpeech::LocalSpeech(LocalTTSService &tts, AudioFilePlayer &player, QObject *parent) : QObject(parent), m_tts(tts)
{
    SpeechPlayback::Sources s;
    s.synthesize = [this](QString text, QString voice) { return synthesize(std::move(text), std::move(voice)); };
    s.warmUp = [this] {
        if (m_engine == Engine::kokoro)
            warmUpKokoro();
        else if (m_engine == Engine::flite)
            warmUpFlite();
    };
    s.failPending = [this] { m_tts.failPending(); };
    s.player = &player;
    m_playback = std::make_unique<SpeechPlayback>(std::move(s));
    connect(m_playback.get(), &SpeechPlayback::isSpeakingChanged, this, &LocalSpeech::isSpeakingChanged);
}

LocalSpeech::~LocalSpeech()
{
    m_playback.reset();
}

bool LocalSpeech::isSpeaking() const
{
    return m_playback->isSpeaking();
}

void LocalSpeech::warmUpKokoro()
{
    if (!m_tts.isInstalled(Engine::kokoro))
        return;
    startDetached(
        [](QPointer<LocalTTSService> tts) -> QCoro::Task<> {
            if (tts)
                co_await tts->warmUpKokoro();
        }(&m_tts),
        QStringLiteral("[LocalSpeech] warm up"));
}

void LocalSpeech::warmUpFlite()
{
    if (!m_tts.isInstalled(Engine::flite))
        return;
    startDetached(
        [](QPointer<LocalTTSService> tts) -> QCoro::Task<> {
            if (tts)
                co_await tts->warmUpFlite();
        }(&m_tts),
        QStringLiteral("[LocalSpeech] warm up flite"));
}

QCoro::Task<std::optional<QString>> LocalSpeech::synthesize(QString text, QString voice)
{
    switch (m_engine) {
    case Engine::kokoro:
        return m_tts.synthesizeKokoro(std::move(text), std::move(voice));
    case Engine::piper:
        return m_tts.synthesizePiper(std::move(text));
    case Engine::flite:
        return m_tts.synthesizeFlite(std::move(text));
    case Engine::native:
        break;
    }
    return []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }();
}

void LocalSpeech::speak(const QString &text, Engine engine, const QString &voice,
                        SpeechPlayback::SentenceHeard sentenceHeard, SpeechPlayback::Finished whenFinished)
{
    // A blank text only finishes and leaves the current reading alone.
    if (!text.trimmed().isEmpty())
        m_engine = engine;
    m_playback->speak(text, voice, std::move(sentenceHeard), std::move(whenFinished),
                      engine == Engine::piper ? SpeechPlayback::Pieces::WholeText : SpeechPlayback::Pieces::Sentences);
}

void LocalSpeech::beginStream(Engine engine, const QString &voice, SpeechPlayback::Finished whenFinished)
{
    // The system voice is the caller's: nothing is opened, and whatever plays goes on.
    if (engine == Engine::native) {
        if (whenFinished)
            whenFinished();
        return;
    }
    m_engine = engine;
    m_playback->beginStream(voice, std::move(whenFinished));
}

void LocalSpeech::enqueueStreamText(const QString &text)
{
    m_playback->enqueueStreamText(text);
}

void LocalSpeech::finishStream()
{
    m_playback->finishStream();
}

void LocalSpeech::stop()
{
    m_playback->stop();
}

#include "moc_LocalSpeech.cpp"
