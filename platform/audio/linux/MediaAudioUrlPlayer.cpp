#include "platform/audio/linux/MediaAudioUrlPlayer.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

MediaAudioUrlPlayer::MediaAudioUrlPlayer(QNetworkAccessManager &network, QObject *parent)
    : MediaAudioUrlPlayer(network, SoundModule(), parent)
{}

MediaAudioUrlPlayer::MediaAudioUrlPlayer(QNetworkAccessManager &network, SoundModule sound, QObject *parent)
    : AudioUrlPlayer(parent), m_network(network), m_sound(std::move(sound))
{}

MediaAudioUrlPlayer::~MediaAudioUrlPlayer()
{
    stop();
}

void MediaAudioUrlPlayer::play(const QUrl &url)
{
    stop();
    const quint64 generation = ++m_generation;
    if (!isPlayableAddress(url)) {
        // Reported after the caller has set its state, like any other failure.
        QTimer::singleShot(0, this, [this, generation] { fail(QStringLiteral("not a web address"), generation); });
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply *reply = m_network.get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply, generation](qint64 received, qint64 total) {
        if (received > kMaxBytes || total > kMaxBytes) {
            reply->abort();
            fail(QStringLiteral("the recording is too large"), generation);
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, generation] {
        reply->deleteLater();
        if (generation != m_generation)
            return;
        m_reply = nullptr;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status != 200) {
            fail(QStringLiteral("the recording could not be fetched (%1)").arg(status), generation);
            return;
        }
        const QByteArray bytes = reply->readAll();
        if (bytes.isEmpty() || bytes.size() > kMaxBytes) {
            fail(QStringLiteral("no recording in the answer"), generation);
            return;
        }
        startPlayer(bytes, generation);
    });
}

void MediaAudioUrlPlayer::startPlayer(const QByteArray &bytes, quint64 generation)
{
    SoundBackend *sound = m_sound.backend();
    if (!sound) {
        fail(m_sound.error(), generation);
        return;
    }
    m_buffer = new QBuffer(this);
    m_buffer->setData(bytes);
    m_buffer->open(QIODevice::ReadOnly);
    SoundMediaPlayer::Events events;
    events.ended = [this, generation] {
        if (generation != m_generation)
            return;
        stop();
        Q_EMIT finished();
    };
    events.failed = [this, generation](const QString &why) { fail(why, generation); };
    m_player = sound->makeMediaPlayer(std::move(events));
    m_player->play(m_buffer, QUrl(QStringLiteral("recording.wav")));
}

void MediaAudioUrlPlayer::fail(const QString &reason, quint64 generation)
{
    if (generation != m_generation)
        return;
    stop();
    Q_EMIT failed(reason);
}

void MediaAudioUrlPlayer::stop()
{
    ++m_generation;
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->abort();
    }
    m_player.reset(); // it stops; it may be inside its own signal
    if (m_buffer) {
        m_buffer->deleteLater();
        m_buffer = nullptr;
    }
}

#include "moc_MediaAudioUrlPlayer.cpp"
