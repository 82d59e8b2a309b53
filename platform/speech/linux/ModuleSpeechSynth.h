#pragma once
// The system voice (linux/QtSpeechSynth over Qt TextToSpeech) in a module of
// its own, vantorix_system_voice.so beside the program, opened at the first
// question to the voice (its voices, its languages, an utterance): Qt
// TextToSpeech costs a start nothing until then. The module is looked for at
// each of the given files in turn, never one another user owns or can write
// (ModuleLoader), and stays loaded for the rest of the run. Without it the
// voice has no voices and every utterance ends at once, not spoken; the log
// says why once and error() names the reason. Main thread.

#include "platform/linux/ModuleLoader.h"
#include "platform/speech/SpeechSynth.h"

#include <QStringList>

#include <memory>

class ModuleSpeechSynth : public SpeechSynth {
public:
    static constexpr const char *kMakeSymbol = "vantorix_system_voice_make";
    // A new voice the caller owns.
    using Make = SpeechSynth *(*)();

    explicit ModuleSpeechSynth(QStringList moduleFiles = defaultModuleFiles());
    ~ModuleSpeechSynth() override;

    // Beside the program only.
    static QStringList defaultModuleFiles();

    QList<SpeechVoice> voices() override;
    QStringList preferredLanguages() const override;
    quint64 speak(const QString &text, const std::optional<QString> &voiceIdentifier, double rate) override;
    void stop() override;

    // What does not work and why, in the user's words; empty while the voice
    // loaded, or before it was tried.
    QString error() const;

private:
    // The module's voice, made at the first call; null when it cannot be.
    SpeechSynth *voice() const;

    mutable ModuleLoader m_module;
    mutable std::unique_ptr<SpeechSynth> m_voice;
    mutable bool m_tried = false;
    quint64 m_unspoken = 0;
    // Lets a queued end of an unspoken utterance find out the voice is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
