#pragma once
// Recognition of 16 kHz 16-bit mono audio with the US English acoustic model,
// language model and dictionary installed with the speech recognition packages.
// Callable from any thread: one recognition runs at a time (the decoder is
// loaded by the first call).

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <memory>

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

private:
    bool load(QString *why);

    struct Decoder;
    QMutex m_lock;
    std::unique_ptr<Decoder> m_decoder;
    bool m_tried = false;
    QString m_why;
};

} // namespace devservice
