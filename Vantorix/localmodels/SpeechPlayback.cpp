#include "localmodels/SpeechPlayback.h"

#include "localmodels/DaemonWaiter.h"
#include "localmodels/SpeechText.h"

#include "foundation/DetachedTask.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QPointer>

#include <QCoroTimer>

#include <chrono>

namespace {
const QString kPieceFileKey = QStringLiteral("file");

std::optional<QString> fileOfPiece(const std::optional<QJsonObject> &piece)
{
    if (!piece)
        return std::nullopt;
    return piece->value(kPieceFileKey).toString();
}
} // namespace

SpeechPlayback::SpeechPlayback(Sources sources, QObject *parent) : QObject(parent), m_s(std::move(sources))
{
    Q_ASSERT(m_s.synthesize && m_s.player);
    connect(m_s.player, &AudioFilePlayer::finished, this, [this](quint64 ticket) {
        // Only the current file's end counts: a replaced file's does not end it.
        if (ticket != m_ticket || !m_playback)
            return;
        const std::shared_ptr<DaemonWaiter> playback = std::move(m_playback);
        m_playback.reset();
        m_ticket = 0;
        playback->resolve(QJsonObject{});
    });
}

SpeechPlayback::~SpeechPlayback()
{
    stop();
}

void SpeechPlayback::setSpeaking(bool speaking)
{
    if (m_speaking == speaking)
        return;
    m_speaking = speaking;
    Q_EMIT isSpeakingChanged();
}

std::shared_ptr<DaemonWaiter> SpeechPlayback::startPiece(const QString &text, const QString &voice)
{
    auto piece = std::make_shared<DaemonWaiter>();
    startDetached(
        [](Synthesize synthesize, QString t, QString v, std::shared_ptr<DaemonWaiter> p) -> QCoro::Task<> {
            const std::optional<QString> file = co_await synthesize(t, v);
            if (!file) {
                p->resolve(std::nullopt);
                co_return;
            }
            QJsonObject made;
            made.insert(kPieceFileKey, *file);
            p->resolve(made);
        }(m_s.synthesize, text, voice, piece),
        QStringLiteral("[SpeechPlayback] piece"));
    return piece;
}

void SpeechPlayback::speak(const QString &text, const QString &voice, SentenceHeard sentenceHeard,
                           Finished whenFinished, Pieces pieces)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        if (whenFinished)
            whenFinished();
        return;
    }
    stop();
    setSpeaking(true);
    const quint64 gen = ++m_generation;
    startDetached(runReading(gen,
                             pieces == Pieces::WholeText ? QStringList{trimmed} : speechtext::splitSentences(trimmed),
                             voice, std::move(sentenceHeard), std::move(whenFinished)),
                  QStringLiteral("[SpeechPlayback] reading"));
}

QCoro::Task<> SpeechPlayback::runReading(quint64 gen, QStringList sentences, QString voice, SentenceHeard sentenceHeard,
                                         Finished whenFinished)
{
    const QPointer<SpeechPlayback> self(this);
    std::shared_ptr<DaemonWaiter> next = startPiece(sentences.first(), voice);
    for (qsizetype i = 0; i < sentences.size(); ++i) {
        const std::optional<QString> file = fileOfPiece(co_await DaemonWaiter::wait(next));
        if (!self || gen != m_generation)
            co_return;
        // The next sentence is made while this one is heard.
        if (i + 1 < sentences.size())
            next = startPiece(sentences.at(i + 1), voice);
        if (file) {
            if (sentenceHeard)
                sentenceHeard(sentences.at(i), speechtext::spokenDuration(sentences.at(i), *file));
            if (gen != m_generation)
                co_return;
            co_await playFile(*file, gen);
        }
        if (!self || gen != m_generation)
            co_return;
    }
    // A reading that made nothing to hear would end inside speak(): its end
    // always comes on a later turn of the event loop, never inside the call.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self || gen != m_generation)
        co_return;
    setSpeaking(false);
    if (whenFinished)
        whenFinished();
}

QCoro::Task<> SpeechPlayback::playFile(QString file, quint64 gen)
{
    if (gen != m_generation || !QFileInfo(file).isFile())
        co_return;
    const quint64 ticket = m_s.player->play(file);
    if (!ticket)
        co_return;
    m_ticket = ticket;
    auto playback = std::make_shared<DaemonWaiter>();
    m_playback = playback;
    co_await DaemonWaiter::wait(playback);
}

void SpeechPlayback::beginStream(const QString &voice, Finished whenFinished)
{
    stop();
    setSpeaking(true);
    m_streamGen = ++m_generation;
    m_streamVoice = voice;
    m_pieces.clear();
    m_streamEnded = false;
    m_streamOver = false;
    m_consumerRunning = false;
    m_streamFinish = std::move(whenFinished);
    if (m_s.warmUp)
        m_s.warmUp();
}

void SpeechPlayback::enqueueStreamText(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Text after a stream that has ended would start it over from its first
    // piece: it is dropped.
    if (trimmed.isEmpty() || m_generation != m_streamGen || m_streamOver)
        return;
    m_pieces << startPiece(trimmed, m_streamVoice);
    startConsumerIfNeeded();
    wakeConsumer();
}

void SpeechPlayback::finishStream()
{
    if (m_generation != m_streamGen || m_streamOver)
        return;
    m_streamEnded = true;
    if (m_consumerRunning) {
        wakeConsumer();
        return;
    }
    startConsumerIfNeeded();
}

void SpeechPlayback::startConsumerIfNeeded()
{
    if (m_consumerRunning || m_generation != m_streamGen)
        return;
    m_consumerRunning = true;
    startDetached(runStreamConsumer(m_generation), QStringLiteral("[SpeechPlayback] stream"));
}

void SpeechPlayback::wakeConsumer()
{
    if (const std::shared_ptr<DaemonWaiter> wake = std::move(m_consumerWake)) {
        m_consumerWake.reset();
        wake->resolve(QJsonObject{});
    }
}

QCoro::Task<> SpeechPlayback::runStreamConsumer(quint64 gen)
{
    const QPointer<SpeechPlayback> self(this);
    qsizetype index = 0;
    for (;;) {
        if (!self || gen != m_generation)
            co_return;
        if (index < m_pieces.size()) {
            const std::shared_ptr<DaemonWaiter> piece = m_pieces.at(index);
            const std::optional<QString> file = fileOfPiece(co_await DaemonWaiter::wait(piece));
            if (!self || gen != m_generation)
                co_return;
            if (file)
                co_await playFile(*file, gen);
            if (!self)
                co_return;
            ++index;
            continue;
        }
        if (m_streamEnded)
            break;
        // Nothing to play yet: the next piece or the close wakes it.
        auto wake = std::make_shared<DaemonWaiter>();
        m_consumerWake = wake;
        co_await DaemonWaiter::wait(wake);
        if (!self)
            co_return;
    }
    m_consumerRunning = false;
    m_streamOver = true;
    setSpeaking(false);
    if (Finished finish = std::exchange(m_streamFinish, {}))
        finish();
}

void SpeechPlayback::stop()
{
    ++m_generation;
    m_streamEnded = true;
    m_pieces.clear();
    m_streamFinish = {};
    m_s.player->stop();
    m_ticket = 0;
    if (const std::shared_ptr<DaemonWaiter> playback = std::move(m_playback)) {
        m_playback.reset();
        playback->resolve(QJsonObject{});
    }
    wakeConsumer();
    if (m_s.failPending)
        m_s.failPending();
    setSpeaking(false);
}

#include "moc_SpeechPlayback.cpp"
