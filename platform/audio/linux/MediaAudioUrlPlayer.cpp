#include "platform/audio/linux/MediaAudioUrlPlayer.h"

#include <QAudioOutput>
#include <QBuffer>
#include <QMediaPlayer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

MediaAudioUrlPlayer::MediaAudioUrlPlayer(QNetworkAccessManager &network, QObject *parent)
    : AudioUrlPlayer(parent), m_network(network)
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
    m_buffer = new QBuffer(this);
    m_buffer->setData(bytes);
    m_buffer->open(QIODevice::ReadOnly);
    m_output = new QAudioOutput(this);
    m_player = new QMediaPlayer(this);
    m_player->setAudioOutput(m_output);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this, generation](QMediaPlayer::MediaStatus status) {
        if (generation != m_generation)
            return;
        if (status == QMediaPlayer::EndOfMedia) {
            stop();
            Q_EMIT finished();
        } else if (status == QMediaPlayer::InvalidMedia) {
            fail(QStringLiteral("the recording cannot be played"), generation);
        }
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this, generation](QMediaPlayer::Error, const QString &text) { fail(text, generation); });
    m_player->setSourceDevice(m_buffer, QUrl(QStringLiteral("recording.wav")));
    m_player->play();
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
    if (m_player) {
        m_player->disconnect(this);
        m_player->stop();
        m_player->deleteLater();
        m_player = nullptr;
    }
    if (m_output) {
        m_output->deleteLater();
        m_output = nullptr;
    }
    if (m_buffer) {
        m_buffer->deleteLater();
        m_buffer = nullptr;
    }
}

#include "moc_MediaAudioUrlPlayer.cpp"
