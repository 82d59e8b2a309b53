#pragma once
// The reader's voice on this computer: the program's local voice (Kokoro
// where it is installed, else flite) speaks a chunk into a WAV clip the
// narrator plays like a cloud voice's. flite gives the time of each word it
// speaks; those become the clip's marks, numbered as the reader numbers the
// chunk's words. Kokoro gives none (the mark stays on the chunk's first word).

#include "Lectorine/engine/CloudSynthesis.h"
#include "localmodels/SpokenWord.h"

#include <QList>
#include <QString>

#include <functional>

class LocalTTSService;

class LocalReaderVoice : public CloudSynthesis {
public:
    // The Kokoro voice to speak with (the one the agent uses).
    LocalReaderVoice(LocalTTSService &tts, std::function<QString()> kokoroVoice);

    // Whether a local voice can read here.
    bool isAvailable() const;
    // What speaks, in the settings' words ("Flite kal16 (on this computer)").
    QString name() const;

    // Throws AzureFailure when the voice makes nothing, SynthesisCancelled
    // once cancelAll() ended it. The voice name is the reader's catalogue
    // voice: the local voice has its own.
    QCoro::Task<AzureAudio> synthesize(QString text, QString voiceName) override;
    void cancelAll() override;

    // The words' marks: the spoken tokens laid on the text's words (runs of
    // non-white space) in order; a token is the word whose run holds its
    // text, searched a few words ahead, and a word no token matches gets no
    // mark.
    static QList<AzureMark> marks(const QString &text, const QList<SpokenWord> &spoken);

    // The longest clip file read.
    static constexpr qint64 kMostClipBytes = 64 * 1024 * 1024;

private:
    bool usesKokoro() const;

    LocalTTSService &m_tts;
    std::function<QString()> m_kokoroVoice;
    quint64 m_generation = 0;
};
