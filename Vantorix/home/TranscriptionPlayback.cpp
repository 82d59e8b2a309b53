#include "home/TranscriptionPlayback.h"

#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"

#include "platform/audio/AudioUrlPlayer.h"

#include <QPointer>

TranscriptionPlayback::TranscriptionPlayback(AddressFetch fetch, AudioUrlPlayer &player, QObject *parent)
    : QObject(parent), m_fetch(std::move(fetch)), m_player(player)
{
    connect(&m_player, &AudioUrlPlayer::finished, this, [this] {
        if (!m_playing)
            return;
        verboseLog(QStringLiteral("[TranscriptionPlayback] The recording played to its end"));
        stop();
    });
    connect(&m_player, &AudioUrlPlayer::failed, this, [this](const QString &reason) {
        if (!m_playing)
            return;
        const QString id = *m_playing;
        verboseLog(QStringLiteral("[TranscriptionPlayback] The recording could not be played: ") + reason);
        stop();
        markMissing(id);
    });
}

TranscriptionPlayback::~TranscriptionPlayback()
{
    if (m_playing)
        m_player.stop();
}

void TranscriptionPlayback::toggle(const QString &id)
{
    if (m_playing == id || m_loading == id) {
        stop();
        return;
    }
    stop();
    m_loading = id;
    m_missing.reset();
    const quint64 token = ++m_token;
    Q_EMIT changed();
    startDetached(fetchAndPlay(id, token), QStringLiteral("[TranscriptionPlayback] recording"));
}

QCoro::Task<void> TranscriptionPlayback::fetchAndPlay(QString id, quint64 token)
{
    QPointer<TranscriptionPlayback> self(this);
    std::optional<QUrl> address;
    if (m_fetch)
        address = co_await m_fetch(id);
    if (!self || token != self->m_token || self->m_loading != id)
        co_return; // stopped, or another dictation (or this one again) started meanwhile
    self->m_loading.reset();
    // Only a web address is played: never a file, never plain http elsewhere.
    if (!address || !AudioUrlPlayer::isPlayableAddress(*address)) {
        self->markMissing(id);
        co_return;
    }
    self->m_playing = id;
    Q_EMIT self->changed();
    verboseLog(QStringLiteral("[TranscriptionPlayback] Playing a recording"));
    self->m_player.play(*address);
}

void TranscriptionPlayback::markMissing(const QString &id)
{
    m_missing = id;
    Q_EMIT changed();
}

TranscriptionPlayback::Control TranscriptionPlayback::control(const QString &id) const
{
    const QString hear = QStringLiteral("Hear what you said");
    if (m_loading == id)
        return {QStringLiteral("Loading\u2026"), QStringLiteral("hourglass"), hear, true};
    if (m_playing == id)
        return {QStringLiteral("Stop"), QStringLiteral("stop.fill"), hear, true};
    if (m_missing == id)
        return {QStringLiteral("No audio kept"), QStringLiteral("play.fill"),
                QStringLiteral("No audio was kept for this one"), false};
    return {QStringLiteral("Play"), QStringLiteral("play.fill"), hear, true};
}

void TranscriptionPlayback::stop()
{
    const bool had = m_playing || m_loading;
    if (m_playing)
        m_player.stop();
    m_playing.reset();
    m_loading.reset();
    ++m_token;
    if (had)
        Q_EMIT changed();
}

#include "moc_TranscriptionPlayback.cpp"
