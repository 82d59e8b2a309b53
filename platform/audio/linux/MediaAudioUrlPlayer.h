#pragma once
// Plays a recording through the sound module's media player (SoundModule; Qt
// Multimedia lives there): the address is fetched first with
// the program's network manager (no redirect followed, at most 20 MiB, https
// or loopback http only, never a file), then played from memory on the
// default output device.

#include "platform/audio/AudioUrlPlayer.h"
#include "platform/audio/SoundModule.h"

#include <QPointer>

#include <memory>

class QBuffer;
class QNetworkAccessManager;
class QNetworkReply;

class MediaAudioUrlPlayer : public AudioUrlPlayer {
    Q_OBJECT
public:
    static constexpr qint64 kMaxBytes = 20 * 1024 * 1024;
    static constexpr int kTimeoutMs = 20000;

    explicit MediaAudioUrlPlayer(QNetworkAccessManager &network, QObject *parent = nullptr);
    // The same with the sound module at other files (tests).
    MediaAudioUrlPlayer(QNetworkAccessManager &network, SoundModule sound, QObject *parent = nullptr);
    ~MediaAudioUrlPlayer() override;
    void play(const QUrl &url) override;
    void stop() override;

private:
    void startPlayer(const QByteArray &bytes, quint64 generation);
    void fail(const QString &reason, quint64 generation);

    QNetworkAccessManager &m_network;
    SoundModule m_sound;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<SoundMediaPlayer> m_player;
    QBuffer *m_buffer = nullptr;
    quint64 m_generation = 0;
};
