#include "platform/speech/linux/ModuleSpeechSynth.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {
const QString kSystemVoiceFileName = QStringLiteral("vantorix_system_voice.so");
const QString kUnavailable = QStringLiteral("The system voice cannot speak: its speech library could not be loaded");
} // namespace

ModuleSpeechSynth::ModuleSpeechSynth(QStringList moduleFiles)
    : m_module(std::move(moduleFiles), QStringLiteral("[ModuleSpeechSynth]"), kUnavailable + QLatin1Char(':'))
{}

ModuleSpeechSynth::~ModuleSpeechSynth()
{
    *m_alive = false;
}

QStringList ModuleSpeechSynth::defaultModuleFiles()
{
    QStringList files;
    if (QCoreApplication::instance())
        files << QCoreApplication::applicationDirPath() + QLatin1Char('/') + kSystemVoiceFileName;
    return files;
}

SpeechSynth *ModuleSpeechSynth::voice() const
{
    if (!m_tried) {
        m_tried = true;
        if (const auto make = reinterpret_cast<Make>(m_module.resolve(kMakeSymbol))) {
            m_voice.reset(make());
            auto *self = const_cast<ModuleSpeechSynth *>(this);
            m_voice->setEndHandler([self](quint64 utterance, bool finished) { self->reportEnd(utterance, finished); });
        }
    }
    return m_voice.get();
}

QList<SpeechVoice> ModuleSpeechSynth::voices()
{
    SpeechSynth *v = voice();
    return v ? v->voices() : QList<SpeechVoice>();
}

QStringList ModuleSpeechSynth::preferredLanguages() const
{
    SpeechSynth *v = voice();
    return v ? v->preferredLanguages() : QStringList();
}

quint64 ModuleSpeechSynth::speak(const QString &text, const std::optional<QString> &voiceIdentifier, double rate)
{
    if (SpeechSynth *v = voice())
        return v->speak(text, voiceIdentifier, rate);
    // Nothing is spoken: the utterance ends, cut off, once its number is the
    // caller's. Numbered from the top so they never meet the module's.
    const quint64 utterance = ~quint64(0) - m_unspoken++;
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app,
            [this, alive = m_alive, utterance] {
                if (*alive)
                    reportEnd(utterance, false);
            },
            Qt::QueuedConnection);
    return utterance;
}

void ModuleSpeechSynth::stop()
{
    if (m_voice)
        m_voice->stop();
}

QString ModuleSpeechSynth::error() const
{
    const QString why = m_module.error();
    return why.isEmpty() ? QString() : QStringLiteral("%1 (%2)").arg(kUnavailable, why);
}
