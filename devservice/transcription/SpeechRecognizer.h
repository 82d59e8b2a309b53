#pragma once
// Recognition of 16 kHz 16-bit mono audio with the US English acoustic model,
// language model and dictionary installed with the speech recognition packages.
// Callable from any thread: recognitions run side by side, each on a decoder
// of its own (a decoder is loaded when every one is busy, and kept for the
// next recognition).

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <memory>
#include <vector>

namespace devservice {

class SpeechRecognizer {
public:
    SpeechRecognizer();
    ~SpeechRecognizer();
    SpeechRecognizer(const SpeechRecognizer &) = delete;
    SpeechRecognizer &operator=(const SpeechRecognizer &) = delete;

    // False (with a reason) when the model files or the decoder are missing.
    bool isAvailable(QString *why = nullptr);
    // The best hypothesis, lower-case words separated by spaces; empty when
    // nothing was recognised or the decoder is unavailable.
    QString recognize(const QByteArray &pcm16le);

    static QString modelDirectory();
    // How many decoders were loaded: as many as recognitions ran at once.
    int decoders() const;

private:
    struct Decoder;
    // An idle decoder, or a new one; none when the model cannot be loaded.
    std::unique_ptr<Decoder> takeDecoder();
    std::unique_ptr<Decoder> loadDecoder(QString *why) const;

    mutable QMutex m_lock;
    QMutex m_loadLock;
    std::vector<std::unique_ptr<Decoder>> m_idle;
    int m_loaded = 0;
    bool m_tried = false;
    bool m_available = false;
    QString m_why;
};

} // namespace devservice
