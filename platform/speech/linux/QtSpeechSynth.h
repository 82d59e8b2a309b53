#pragma once
// Speech through Qt TextToSpeech: the "speechd" engine (speech-dispatcher)
// when present, else "flite". The engine is opened at its first use, not when
// this is made: opening speech-dispatcher starts it when none runs, which
// takes seconds. Qt reports states only, so utterances are
// numbered here: an utterance ends when the engine returns to Ready after it
// began speaking, or at once when it is stopped or replaced.

#include "platform/speech/SpeechSynth.h"

#include <QHash>
#include <QLocale>
#include <QObject>
#include <QTextToSpeech>
#include <QVoice>
#include <memory>

class QtSpeechSynth : public QObject, public SpeechSynth {
    Q_OBJECT
public:
    // engine empty: speechd, else flite, else Qt's default.
    explicit QtSpeechSynth(const QString &engine = QString(), QObject *parent = nullptr);
    ~QtSpeechSynth() override;

    QString engine() const;
    QList<SpeechVoice> voices() override;
    QStringList preferredLanguages() const override;
    // The languages of a locale list that name a language: the C and POSIX
    // locales name none (their first two letters would pick a Welsh or
    // Czech voice).
    static QStringList namedLanguages(const QStringList &uiLanguages);
    // The engine's locales whose voices are listed, in the order of their
    // names: the C locale is left out, as speech-dispatcher files under it
    // every voice of a language Qt cannot name, and its name "en" would pass
    // them off as English.
    static QList<QLocale> voiceLocales(QList<QLocale> locales);
    quint64 speak(const QString &text, const std::optional<QString> &voiceIdentifier, double rate) override;
    void stop() override;

    // The platform's rate (0…1, 0.5 usual) on Qt's scale (−1…1, 0 usual).
    static double qtRate(double rate);

private:
    void onState(QTextToSpeech::State state);
    void endCurrent(bool finished);

    // The engine, opened at the first call.
    QTextToSpeech &tts() const;

    QString m_wanted;
    mutable std::unique_ptr<QTextToSpeech> m_tts;
    QList<SpeechVoice> m_voices;
    QHash<QString, QPair<QLocale, QVoice>> m_byIdentifier;
    bool m_voicesRead = false;
    quint64 m_next = 0;
    quint64 m_current = 0;
    bool m_began = false;
};
