#pragma once
// Plays the recording at an address, one at a time: play() stops whatever
// played before; each play ends with exactly one of finished() (the end was
// reached) or failed() (the address, the download or the player failed),
// unless stop() came first, after which nothing more is reported for it.

#include <QObject>
#include <QString>
#include <QUrl>

class AudioUrlPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AudioUrlPlayer() override = default;
    virtual void play(const QUrl &url) = 0;
    virtual void stop() = 0;

    // https, or plain http to a loopback host: the only addresses played.
    static bool isPlayableAddress(const QUrl &url);

Q_SIGNALS:
    void finished();
    void failed(const QString &reason);
};
