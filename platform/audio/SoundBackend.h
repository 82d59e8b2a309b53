#pragma once
// The desktop's sound as the module vantorix_sound.so beside the program gives
// it: the input devices, a capture stream, a sink of 16-bit samples, a player
// of a recording in memory, a short cue, and the decoding of clips and sound
// files. Qt Multimedia and the sound server's client, libmpg123 and libsndfile
// (with their codecs) live in the module, which SoundModule opens
// after the launch, so they cost a start nothing. Plain abstract classes with
// inline destructors, Qt Core types and std::function callbacks only: the
// module needs none of the program's own symbols.
//
// Every object is made, used and destroyed on one thread with an event loop
// (a capture on the microphone's thread, the rest on the GUI thread); its
// callbacks come on that thread. A callback may destroy the object it came
// from.

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

struct SoundDevice {
    QByteArray id;
    QString description;
};

struct SoundFormat {
    int sampleRate = 0;
    int channelCount = 0;

    bool isValid() const { return sampleRate > 0 && channelCount > 0; }
};

// One capture stream from an input device.
class SoundCapture {
public:
    using Bytes = std::function<void(const QByteArray &bytes)>;

    virtual ~SoundCapture() = default;
    // Opens the device with this id (empty: the system's default input) at
    // the format, as 32-bit float samples when the device takes them and
    // 16-bit ones otherwise, about `bufferFrames` frames at a time; the
    // captured bytes go to `bytes`. Empty text on success, else why not.
    virtual QString open(const QByteArray &deviceId, SoundFormat format, int bufferFrames, Bytes bytes) = 0;
    // Whether the open stream delivers float samples (else 16-bit ones).
    virtual bool isFloat() const = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
};

// 16-bit samples pulled from a source device to the default output.
class SoundSink {
public:
    enum class State { Active, Suspended, Idle, Stopped, Failed };
    using Changed = std::function<void(State state)>;

    virtual ~SoundSink() = default;
    // Pulls from `source` (which outlives the sink) until stopped.
    virtual void start(QIODevice *source) = 0;
    virtual void suspend() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    virtual State state() const = 0;
    // The output's buffer and its free part, in bytes.
    virtual qint64 bufferSize() const = 0;
    virtual qint64 bytesFree() const = 0;
    // What stopped the sink, in words; empty while it has not failed.
    virtual QString error() const = 0;
};

// A recording in memory (any format the desktop's media framework decodes)
// played on the default output.
class SoundMediaPlayer {
public:
    struct Events {
        std::function<void()> ended;
        std::function<void(const QString &why)> failed;
    };

    virtual ~SoundMediaPlayer() = default;
    // Plays `source` (which outlives the player); `name` hints its format.
    virtual void play(QIODevice *source, const QUrl &name) = 0;
    virtual void stop() = 0;
};

// A short sound loaded once and played from its beginning at each play().
class SoundCue {
public:
    virtual ~SoundCue() = default;
    virtual void play(float volume) = 0;
    virtual QUrl source() const = 0;
    // Loaded and playable; failed: it cannot be played.
    virtual bool isReady() const = 0;
    virtual bool hasFailed() const = 0;
};

// A clip of encoded speech (MP3, or WAV from a local voice) decoded to mono
// 16-bit samples, stereo mixed down. An MP3 clip is decoded as it is played:
// only its first block at first, more as asked, and to its end by finish().
class SoundClip {
public:
    virtual ~SoundClip() = default;
    virtual int rate() const = 0;
    // The samples decoded so far.
    virtual const QVector<qint16> &samples() const = 0;
    // Whether the clip is decoded to its end.
    virtual bool done() const = 0;
    // Decodes at least `wanted` more samples, or to the end of the clip.
    virtual void decodeMore(qsizetype wanted) = 0;
    virtual void finish() = 0;
};

// A sound file read whole: its 16-bit interleaved samples and their format.
struct SoundFileSamples {
    QByteArray samples;
    SoundFormat format;
};

class SoundBackend {
public:
    // The module's one entry: the backend, which lives as long as the module.
    static constexpr const char *kEntrySymbol = "vantorix_sound_backend";
    using Entry = SoundBackend *(*)();

    virtual ~SoundBackend() = default;

    virtual QList<SoundDevice> inputs() = 0;
    virtual std::optional<SoundDevice> defaultInput() = 0;
    // The input's own format; invalid when there is no input with this id
    // (empty: the default input).
    virtual SoundFormat preferredInputFormat(const QByteArray &deviceId) = 0;
    virtual bool inputSupports(const QByteArray &deviceId, SoundFormat format, bool floatSamples) = 0;
    // Whether there is a default output, and whether it takes 16-bit samples
    // at the format.
    virtual bool hasOutput() = 0;
    virtual bool outputSupports(SoundFormat format) = 0;

    // A capture stream, on the calling thread.
    virtual std::unique_ptr<SoundCapture> makeCapture() = 0;
    // A sink on the default output; null when there is none.
    virtual std::unique_ptr<SoundSink> makeSink(SoundFormat format, SoundSink::Changed changed) = 0;
    virtual std::unique_ptr<SoundMediaPlayer> makeMediaPlayer(SoundMediaPlayer::Events events) = 0;
    virtual std::unique_ptr<SoundCue> makeCue(const QUrl &source, float volume) = 0;

    // The clip decoded (its first block at least); null when it is not
    // playable audio.
    virtual std::unique_ptr<SoundClip> decodeClip(const QByteArray &encoded) = 0;
    // The file read whole; none when it cannot be read as sound.
    virtual std::optional<SoundFileSamples> readFile(const QString &file) = 0;
};
