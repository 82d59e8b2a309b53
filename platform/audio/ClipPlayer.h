#pragma once
// Plays one clip of encoded speech (MP3, or WAV from a local voice) at a rate, keeping its pitch, and
// says how far into the clip the listener is: currentTime() counts the
// clip's own seconds played, whatever the rate.
//
// Implementations: memory/MemoryClipPlayer (tests: time from a hand-driven
// clock) and linux/LinuxClipPlayer (libmpg123, SoundTouch, Qt Multimedia's
// audio sink). A clip that cannot be decoded fails open().

#include <QByteArray>
#include <QObject>

class ClipPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ClipPlayer() override = default;

    // Decodes the clip; false when it is not playable audio.
    virtual bool open(const QByteArray &encoded) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void setRate(double rate) = 0;
    virtual void setVolume(float volume) = 0;
    virtual bool isPlaying() const = 0;
    // Seconds of the clip heard so far.
    virtual double currentTime() const = 0;
    virtual double duration() const = 0;

Q_SIGNALS:
    // The clip played to its end (decodeError false) or could not go on.
    void finished(bool decodeError);
};
