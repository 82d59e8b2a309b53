#pragma once
// Speech in memory: the utterances asked for, ended when a test says so, or
// (endOnItsOwn) on the next turn of the event loop as if spoken.

#include "platform/speech/SpeechSynth.h"

#include <QObject>
#include <QTimer>

class MemorySpeechSynth : public SpeechSynth {
public:
    struct Utterance {
        quint64 number = 0;
        QString text;
        std::optional<QString> voice;
        double rate = 0.5;
    };

    QList<SpeechVoice> voices() override { return installedVoices; }
    QStringList preferredLanguages() const override { return languages; }
    quint64 speak(const QString &text, const std::optional<QString> &voice, double rate) override
    {
        const quint64 n = ++m_next;
        spoken.append({n, text, voice, rate});
        speaking = n;
        if (endOnItsOwn)
            QTimer::singleShot(0, &m_context, [this, n] {
                if (speaking == n)
                    finish(n);
            });
        return n;
    }
    void stop() override
    {
        ++stops;
        speaking = 0;
    }

    // The synthesiser reports the end of an utterance (late ones included).
    void finish(quint64 n) { end(n, true); }
    void cancel(quint64 n) { end(n, false); }

    QList<SpeechVoice> installedVoices;
    QStringList languages{QStringLiteral("en-US")};
    QList<Utterance> spoken;
    quint64 speaking = 0;
    int stops = 0;
    bool endOnItsOwn = false;

private:
    void end(quint64 n, bool finished)
    {
        if (speaking == n)
            speaking = 0;
        reportEnd(n, finished);
    }
    quint64 m_next = 0;
    QObject m_context;
};
