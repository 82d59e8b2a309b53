#pragma once
// The system's speech synthesiser: its voices, speaking one utterance at a
// time, stopping at once, and the end of each utterance (spoken to its end,
// or cut off). Each utterance gets a number, so that a late report of one
// that was replaced is told apart from the current one.
//
// Implementations: memory/MemorySpeechSynth (tests, headless runs) records
// what it was asked to say and ends utterances when told (or on its own);
// linux/QtSpeechSynth speaks through Qt TextToSpeech (speech-dispatcher, else
// flite). Main thread.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct SpeechVoice {
    QString identifier;
    QString name;
    QString language; // BCP 47, "de-DE"
    int quality = 1; // 1 default, 2 enhanced, 3 premium
    bool operator==(const SpeechVoice &) const = default;
};

class SpeechSynth {
public:
    static constexpr double kMinRate = 0.0;
    static constexpr double kMaxRate = 1.0; // 0.5 is the usual pace

    virtual ~SpeechSynth() = default;

    // The installed voices, in the system's order.
    virtual QList<SpeechVoice> voices() = 0;
    // The user's preferred languages, first the most wanted ("de-DE").
    virtual QStringList preferredLanguages() const = 0;
    // Speaks the text with the voice (none: the synthesiser's default) at the
    // rate (kMinRate…kMaxRate); returns the utterance's number.
    virtual quint64 speak(const QString &text, const std::optional<QString> &voiceIdentifier, double rate) = 0;
    // Cuts off the utterance being spoken, if any.
    virtual void stop() = 0;

    // The one receiver of the ends of utterances: its number, and whether it
    // was spoken to its end (false: cut off or failed).
    void setEndHandler(std::function<void(quint64 utterance, bool finished)> handler)
    {
        m_endHandler = std::move(handler);
    }

protected:
    void reportEnd(quint64 utterance, bool finished)
    {
        if (m_endHandler)
            m_endHandler(utterance, finished);
    }

private:
    std::function<void(quint64, bool)> m_endHandler;
};
