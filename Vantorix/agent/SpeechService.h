#pragma once
// Speaks short texts with the system's voices: the chosen voice when it is
// installed, else the best installed one by quality, then language; the rate
// clamped to the synthesiser's range. It publishes whether it speaks and with
// which voice, and calls an utterance's completion once when it was spoken to
// its end, never when it was stopped or replaced. A late report of an
// utterance that was replaced touches nothing of the current one. Main thread.

#include "agent/core/AgentModeRoles.h"

#include "platform/speech/SpeechSynth.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class SpeechService : public QObject, public AgentVoice {
    Q_OBJECT
    Q_PROPERTY(bool isSpeaking READ isSpeaking NOTIFY isSpeakingChanged)
    Q_PROPERTY(QString currentVoiceIdentifier READ currentVoiceIdentifier NOTIFY isSpeakingChanged)
public:
    explicit SpeechService(SpeechSynth &synth, QObject *parent = nullptr);
    ~SpeechService() override;

    bool isSpeaking() const { return m_speaking; }
    // Empty when nothing is spoken, or the voice is the synthesiser's default.
    QString currentVoiceIdentifier() const { return m_voice.value_or(QString()); }

    void speak(const QString &text, const QString &voiceIdentifier, double rate,
               std::function<void()> completion) override;
    void stop() override;

    // The voice with the highest quality, then the best language score (3:
    // the first preferred locale, 2: its language in another region, 1:
    // English, 0: other); the earlier on a tie. None for a plain voice of the
    // language in another region: the synthesiser's default for the language
    // speaks then.
    static std::optional<SpeechVoice> bestVoice(const QList<SpeechVoice> &voices, const QStringList &preferred);
    static double clampedRate(double rate);

Q_SIGNALS:
    void isSpeakingChanged(bool speaking);

private:
    void ended(quint64 utterance, bool finished);
    void setSpeaking(bool speaking, std::optional<QString> voice);

    SpeechSynth &m_synth;
    quint64 m_utterance = 0;
    bool m_speaking = false;
    std::optional<QString> m_voice;
    std::function<void()> m_completion;
};
