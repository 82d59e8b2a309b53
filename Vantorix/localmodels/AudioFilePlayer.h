#pragma once
// Plays one audio file at a time. Each play() gets a ticket that its
// finished() names, so a listener tells the current file's end from that of
// one it replaced.

#include <QObject>
#include <QString>

class AudioFilePlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AudioFilePlayer() override = default;

    // Starts the file, replacing whatever played; 0 when it cannot be played.
    virtual quint64 play(const QString &file) = 0;
    // Silences the current file; its finished() does not follow.
    virtual void stop() = 0;

Q_SIGNALS:
    // The file of `ticket` has been heard (or its playback failed).
    void finished(quint64 ticket);
};
