#include "Lectorine/engine/ScreenNarrator.h"

#include "Lectorine/engine/AzureFailure.h"
#include "Lectorine/engine/CloudSynthesis.h"
#include "Lectorine/engine/MicrosoftVoices.h"
#include "Lectorine/engine/SpeechLink.h"
#include "Lectorine/interface/core/ScreenWords.h"
#include "foundation/DetachedTask.h"
#include "platform/Clock.h"
#include "platform/audio/ClipPlayer.h"

#include <QUuid>

#include <algorithm>
#include <cmath>

ScreenNarrator::ScreenNarrator(Roles roles, QObject *parent) : QObject(parent), m_roles(std::move(roles))
{
    if (m_roles.link)
        connect(m_roles.link, &SpeechLink::event, this, &ScreenNarrator::edgeEvent);
}

ScreenNarrator::~ScreenNarrator()
{
    stopTicker();
}

void ScreenNarrator::read(const QString &text, Route route, const ReaderVoice &voice, double speed)
{
    load(text, route, speed);
    if (m_words.isEmpty())
        return;
    setReading(true);
    play(voice, 0);
}

void ScreenNarrator::load(const QString &text, Route route, double speed)
{
    stop();
    m_route = route;
    m_text = text;
    m_words = screenwords::ranges(text);
    if (std::abs(speed - m_speed) > 0) {
        m_speed = speed;
        Q_EMIT speedChanged(speed);
    }
}

void ScreenNarrator::halt()
{
    ++m_generation;
    stopTicker();
    if (m_player) {
        m_player->disconnect(this);
        m_player->stop();
        m_player.reset();
    }
    if (m_feeding && m_feedingFrom)
        m_feedingFrom->cancelAll();
    m_feedingFrom = nullptr;
    m_feeding = false;
    m_chunks.clear();
    m_ahead.reset();
    m_aheadIndex = -1;
    if (m_edgeRequest) {
        m_edgeRequest.reset();
        if (m_roles.link)
            m_roles.link->send({{QStringLiteral("type"), QStringLiteral("stop")}});
    }
}

void ScreenNarrator::stop()
{
    halt();
    stopPreview();
    setReading(false);
    setPaused(false);
    setAudioStarted(false);
    setCurrentWord(std::nullopt);
}

void ScreenNarrator::play(const ReaderVoice &voice, int fromWord)
{
    halt();
    const bool changed = !m_voice || !(*m_voice == voice);
    m_voice = voice;
    if (changed)
        Q_EMIT voiceChanged();
    setPaused(false);
    setAudioStarted(false);
    m_restartOnResume = false;
    if (fromWord < 0 || fromWord >= m_words.size()) {
        stop();
        return;
    }
    setCurrentWord(fromWord);
    if (m_route != Route::Edge) {
        startCloud(fromWord);
    } else {
        startEdge(fromWord);
    }
}

void ScreenNarrator::restart(int fromWord)
{
    if (!m_isReading || !m_voice || fromWord < 0 || fromWord >= m_words.size())
        return;
    play(*m_voice, fromWord);
}

void ScreenNarrator::choose(const ReaderVoice &voice)
{
    if (m_isReading) {
        play(voice, m_currentWord.value_or(0));
        return;
    }
    const bool changed = !m_voice || !(*m_voice == voice);
    m_voice = voice;
    if (changed)
        Q_EMIT voiceChanged();
}

void ScreenNarrator::setSpeed(double speed)
{
    if (std::abs(speed - m_speed) <= 0.001)
        return;
    m_speed = speed;
    Q_EMIT speedChanged(speed);
    if (m_route != Route::Edge) {
        if (m_player)
            m_player->setRate(speed);
        return;
    }
    if (!m_isReading || !m_voice)
        return;
    if (m_isPaused)
        m_restartOnResume = true;
    else
        play(*m_voice, m_currentWord.value_or(0));
}

void ScreenNarrator::togglePause()
{
    if (!m_isReading || !m_voice)
        return;
    if (m_isPaused && m_restartOnResume) {
        play(*m_voice, m_currentWord.value_or(0));
        return;
    }
    setPaused(!m_isPaused);
    if (m_route != Route::Edge) {
        if (m_player) {
            if (m_isPaused)
                m_player->pause();
            else
                m_player->play();
        }
    } else if (m_roles.link) {
        m_roles.link->send({{QStringLiteral("type"), m_isPaused ? QStringLiteral("pause") : QStringLiteral("resume")}});
    }
}

std::optional<int> ScreenNarrator::wordIndex(int offset, const QList<WordRange> &words)
{
    const auto it = std::upper_bound(words.begin(), words.end(), offset,
                                     [](int value, const WordRange &w) { return value < w.end(); });
    if (it == words.end())
        return std::nullopt;
    return int(it - words.begin());
}

double ScreenNarrator::progress() const
{
    if (!m_currentWord || m_words.isEmpty())
        return 0;
    return std::min(1.0, double(*m_currentWord + 1) / double(m_words.size()));
}

QVariantMap ScreenNarrator::speakRequest(const QString &id, const QStringList &chunks, const ReaderVoice &voice) const
{
    return {
        {QStringLiteral("type"), QStringLiteral("speak")},
        {QStringLiteral("id"), id},
        {QStringLiteral("chunks"), chunks},
        {QStringLiteral("person"), microsoftvoices::person(voice.name())},
        {QStringLiteral("lang"), microsoftvoices::locale(voice.name())},
        {QStringLiteral("rate"), m_speed},
        {QStringLiteral("volume"), double(m_volume)},
    };
}

void ScreenNarrator::startEdge(int fromWord)
{
    const QList<ReaderChunk> chunks = readerchunks::chunks(m_text, m_words, fromWord);
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    m_edgeRequest = id;
    m_edgeChunkStarts.clear();
    QStringList texts;
    for (const ReaderChunk &c : chunks) {
        m_edgeChunkStarts.append(m_words[c.firstWord].location);
        texts.append(c.text);
    }
    const bool sent = m_roles.link && m_roles.link->send(speakRequest(id, texts, *m_voice));
    if (!sent) {
        m_edgeRequest.reset();
        Q_EMIT failed(QStringLiteral("Microsoft Edge is no longer reading for the apps. Open Edge and try again."));
        stop();
    }
}

void ScreenNarrator::edgeEvent(const SpeechLinkEvent &event)
{
    if (!m_edgeRequest)
        return;
    if (event.kind != SpeechLinkEvent::Kind::Closed && event.id != *m_edgeRequest)
        return;
    switch (event.kind) {
    case SpeechLinkEvent::Kind::Started:
        setAudioStarted(true);
        break;
    case SpeechLinkEvent::Kind::Word: {
        if (event.chunk < 0 || event.chunk >= m_edgeChunkStarts.size())
            return;
        setAudioStarted(true);
        const std::optional<int> word = wordIndex(m_edgeChunkStarts[event.chunk] + event.charIndex, m_words);
        if (word && word != m_currentWord)
            setCurrentWord(word);
        break;
    }
    case SpeechLinkEvent::Kind::Ended:
        if (event.last) {
            m_edgeRequest.reset();
            stop();
        }
        break;
    case SpeechLinkEvent::Kind::Failed:
        m_edgeRequest.reset();
        Q_EMIT failed(event.message);
        stop();
        break;
    case SpeechLinkEvent::Kind::Closed:
        m_edgeRequest.reset();
        Q_EMIT failed(QStringLiteral("Microsoft Edge closed while reading."));
        stop();
        break;
    }
}

CloudSynthesis *ScreenNarrator::synthesis() const
{
    switch (m_route) {
    case Route::Azure:
        return m_roles.cloud;
    case Route::Local:
        return m_roles.local;
    case Route::Edge:
        break;
    }
    return nullptr;
}

void ScreenNarrator::startCloud(int fromWord)
{
    m_chunks = readerchunks::chunks(m_text, m_words, fromWord);
    m_voiceName = m_voice->name();
    CloudSynthesis *from = synthesis();
    if (!from) {
        Q_EMIT failed(m_route == Route::Local
                          ? QStringLiteral("The local voice is not installed.")
                          : QStringLiteral("Add an Azure Speech key in Settings to use Microsoft voices."));
        stop();
        return;
    }
    if (m_chunks.isEmpty()) {
        stop();
        return;
    }
    m_feeding = true;
    m_feedingFrom = from;
    m_ahead.emplace(from->synthesize(m_chunks[0].text, m_voiceName));
    m_aheadIndex = 0;
    startDetached(nextChunk(m_generation, 0), QStringLiteral("[ScreenNarrator] reading"));
}

QCoro::Task<void> ScreenNarrator::nextChunk(int generation, int index)
{
    QPointer<ScreenNarrator> self(this);
    if (!m_ahead || m_aheadIndex != index)
        co_return;
    QCoro::Task<AzureAudio> synthesis = std::move(*m_ahead);
    m_ahead.reset();
    m_aheadIndex = -1;
    AzureAudio audio;
    try {
        audio = co_await synthesis;
    } catch (const AzureFailure &failure) {
        if (self && m_generation == generation) {
            Q_EMIT failed(failure.message());
            stop();
        }
        co_return;
    } catch (const std::exception &) {
        co_return; // cancelled with its reading
    }
    if (!self || m_generation != generation)
        co_return;
    m_chunkIndex = index;
    // One synthesis runs ahead while this chunk plays.
    if (index + 1 < m_chunks.size() && m_feedingFrom) {
        m_ahead.emplace(m_feedingFrom->synthesize(m_chunks[index + 1].text, m_voiceName));
        m_aheadIndex = index + 1;
    }
    if (!playClip(audio, m_chunks[index].firstWord))
        chunkDone(generation); // skipped; the next chunk follows
}

bool ScreenNarrator::playClip(const AzureAudio &audio, int firstWord)
{
    std::unique_ptr<ClipPlayer> player = m_roles.makePlayer ? m_roles.makePlayer() : nullptr;
    if (!player || !player->open(audio.data))
        return false;
    ClipPlayer *raw = player.get();
    connect(raw, &ClipPlayer::finished, this, [this, raw](bool) { clipFinished(raw); });
    player->setRate(m_speed);
    player->setVolume(m_volume);
    m_player = std::move(player);
    m_marks = audio.marks;
    m_chunkFirstWord = firstWord;
    if (!m_isPaused)
        m_player->play();
    setAudioStarted(true);
    startTicker();
    return true;
}

void ScreenNarrator::chunkDone(int generation)
{
    if (m_generation != generation)
        return;
    const int next = m_chunkIndex + 1;
    if (next >= m_chunks.size()) {
        stop(); // the reading ends normally
        return;
    }
    m_chunkIndex = next;
    startDetached(nextChunk(generation, next), QStringLiteral("[ScreenNarrator] reading"));
}

void ScreenNarrator::clipFinished(ClipPlayer *player)
{
    if (!m_player || m_player.get() != player)
        return;
    stopTicker();
    m_player->disconnect(this);
    m_player.release()->deleteLater();
    chunkDone(m_generation);
}

void ScreenNarrator::startTicker()
{
    stopTicker();
    if (!m_roles.scheduler)
        return;
    m_ticker = m_roles.scheduler->schedule(kTickMs, this, [this] {
        m_ticker = 0;
        tick();
        startTicker();
    });
}

void ScreenNarrator::stopTicker()
{
    if (m_ticker && m_roles.scheduler)
        m_roles.scheduler->cancel(m_ticker);
    m_ticker = 0;
}

void ScreenNarrator::tick()
{
    if (!m_player || m_marks.isEmpty())
        return;
    const double ms = m_player->currentTime() * 1000;
    const auto it = std::upper_bound(m_marks.begin(), m_marks.end(), ms,
                                     [](double t, const AzureMark &m) { return t < m.ms; });
    const qsizetype n = it - m_marks.begin();
    if (n == 0)
        return;
    const int word = m_chunkFirstWord + m_marks[n - 1].word;
    if (word != m_currentWord && word >= 0 && word < m_words.size())
        setCurrentWord(word);
}

QCoro::Task<void> ScreenNarrator::preview(ReaderVoice voice, Route route)
{
    const QString sentence = microsoftvoices::sample(voice.language());
    if (route != Route::Edge) {
        if (m_isReading && !m_isPaused)
            togglePause();
        stopPreview();
        CloudSynthesis *from = route == Route::Local ? m_roles.local : m_roles.cloud;
        if (!from)
            throw AzureFailure(route == Route::Local
                                   ? QStringLiteral("The local voice is not installed.")
                                   : QStringLiteral("Add an Azure Speech key in Settings to use Microsoft voices."));
        QPointer<ScreenNarrator> self(this);
        QCoro::Task<AzureAudio> synthesis = from->synthesize(sentence, voice.name());
        const AzureAudio audio = co_await synthesis;
        if (!self)
            co_return;
        std::unique_ptr<ClipPlayer> player = m_roles.makePlayer ? m_roles.makePlayer() : nullptr;
        if (!player || !player->open(audio.data))
            throw AzureFailure(QStringLiteral("Azure Speech returned no audio."));
        player->setRate(m_speed);
        player->setVolume(m_volume);
        m_previewPlayer = std::move(player);
        m_previewPlayer->play();
        co_return;
    }
    if (!m_isReading && m_roles.link)
        m_roles.link->send(speakRequest(QStringLiteral("preview"), {sentence}, voice));
}

void ScreenNarrator::stopPreview()
{
    if (m_previewPlayer) {
        m_previewPlayer->stop();
        m_previewPlayer.reset();
    }
}

void ScreenNarrator::setReading(bool v)
{
    if (v == m_isReading)
        return;
    m_isReading = v;
    Q_EMIT isReadingChanged(v);
}

void ScreenNarrator::setPaused(bool v)
{
    if (v == m_isPaused)
        return;
    m_isPaused = v;
    Q_EMIT isPausedChanged(v);
}

void ScreenNarrator::setAudioStarted(bool v)
{
    if (v == m_audioStarted)
        return;
    m_audioStarted = v;
    Q_EMIT audioStartedChanged(v);
}

void ScreenNarrator::setCurrentWord(std::optional<int> word)
{
    if (word == m_currentWord)
        return;
    m_currentWord = word;
    Q_EMIT currentWordIndexChanged(word.value_or(-1));
}

#include "moc_ScreenNarrator.cpp"
