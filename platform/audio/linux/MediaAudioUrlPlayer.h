#pragma once
// Plays a recording through Qt Multimedia: the address is fetched first with
// the program's network manager (no redirect followed, at most 20 MiB, https
// or loopback http only, never a file), then played from memory on the
// default output device.

#include "platform/audio/AudioUrlPlayer.h"

#include <QPointer>

class QAudioOutput;
class QBuffer;
class QMediaPlayer;
class QNetworkAccessManager;
class QNetworkReply;

class MediaAudioUrlPlayer : public AudioUrlPlayer {
    Q_OBJECT
public:
    static constexpr qint64 kMaxBytes = 20 * 1024 * 1024;
    static constexpr int kTimeoutMs = 20000;

    explicit MediaAudioUrlPlayer(QNetworkAccessManager &network, QObject *parent = nullptr);
    ~MediaAudioUrlPlayer() override;
    void play(const QUrl &url) override;
    void stop() override;

private:
    void startPlayer(const QByteArray &bytes, quint64 generation);
    void fail(const QString &reason, quint64 generation);

    QNetworkAccessManager &m_network;
    QPointer<QNetworkReply> m_reply;
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_output = nullptr;
    QBuffer *m_buffer = nullptr;
    quint64 m_generation = 0;
};
