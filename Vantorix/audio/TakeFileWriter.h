#pragma once
// Writes a take's audio to its WAV file: converted to 16-bit mono at the
// preset's rate, or the input's own float samples unconverted.

#include "platform/audio/AudioInput.h"

#include <QMutex>
#include <QString>
#include <memory>
#include <optional>

class MonoResampler;
struct sf_private_tag;
namespace sndfilelibrary {
struct Functions;
}

struct TakeFileFormat {
    enum class Encoding { pcm16Mono, nativeFloat };
    Encoding encoding = Encoding::pcm16Mono;
    double sampleRate = 16000; // for nativeFloat: the input's rate
    int channelCount = 1; // for nativeFloat: the input's channels

    friend bool operator==(const TakeFileFormat &, const TakeFileFormat &) = default;
};

class TakeFileWriter {
public:
    // Creates (or truncates) the file, 0600; null with a reason for the log
    // (error) and one for the user (told) when it cannot, and then nothing
    // of the file is left.
    static std::unique_ptr<TakeFileWriter> open(const QString &path, const TakeFileFormat &format,
                                                QString *error = nullptr, QString *told = nullptr);
    // The same over a given load of the sound file library (the program's is
    // sndfilelibrary::functions(), loaded at the first take).
    static std::unique_ptr<TakeFileWriter> open(const QString &path, const TakeFileFormat &format,
                                                const sndfilelibrary::Functions &library, QString *error = nullptr,
                                                QString *told = nullptr);
    // What the user is told of a take file that cannot be written: a full
    // disk as such, any other error with its reason.
    static QString failureText(int systemError, const QString &detail);
    ~TakeFileWriter();
    TakeFileWriter(const TakeFileWriter &) = delete;
    TakeFileWriter &operator=(const TakeFileWriter &) = delete;

    // Converts (when the format asks for it) and appends one tap buffer.
    // Returns false with a reason on a conversion or write failure; the file
    // stays usable for the next buffer.
    bool write(const AudioBuffer &buffer, QString *error = nullptr);
    // Flushes and closes; later writes fail.
    void close();

    const TakeFileFormat &format() const { return m_format; }
    QString path() const { return m_path; }
    qint64 framesWritten() const { return m_frames; }
    // What the user is told when some of the take could not be written: a
    // full disk as such, any other error with its reason. None while every
    // write succeeded. Any thread.
    std::optional<QString> failure() const;

private:
    TakeFileWriter(QString path, TakeFileFormat format, const sndfilelibrary::Functions &library, sf_private_tag *file);

    QString m_path;
    TakeFileFormat m_format;
    const sndfilelibrary::Functions &m_sf;
    sf_private_tag *m_file = nullptr;
    std::unique_ptr<MonoResampler> m_converter;
    std::vector<float> m_converted;
    qint64 m_frames = 0;
    mutable QMutex m_failureMutex;
    std::optional<QString> m_failure;
    void noteWriteFailure(int systemError);
    void noteFailure(const QString &text);
};
