#include "platform/speech/linux/QtSpeechSynth.h"

#include <QLocale>

namespace {
QString chooseEngine(const QString &wanted)
{
    if (!wanted.isEmpty())
        return wanted;
    const QStringList engines = QTextToSpeech::availableEngines();
    for (const char *e : {"speechd", "flite"})
        if (engines.contains(QLatin1String(e)))
            return QString::fromLatin1(e);
    return QString();
}
} // namespace

QtSpeechSynth::QtSpeechSynth(const QString &engine, QObject *parent)
    : QObject(parent), m_tts(std::make_unique<QTextToSpeech>(chooseEngine(engine)))
{
    connect(m_tts.get(), &QTextToSpeech::stateChanged, this, &QtSpeechSynth::onState);
}

QtSpeechSynth::~QtSpeechSynth()
{
    m_tts->disconnect(this);
}

QString QtSpeechSynth::engine() const
{
    return m_tts->engine();
}

double QtSpeechSynth::qtRate(double rate)
{
    return qBound(-1.0, rate * 2.0 - 1.0, 1.0);
}

QList<SpeechVoice> QtSpeechSynth::voices()
{
    if (m_voicesRead)
        return m_voices;
    m_voicesRead = true;
    const QLocale before = m_tts->locale();
    const QVoice beforeVoice = m_tts->voice();
    for (const QLocale &locale : m_tts->availableLocales()) {
        m_tts->setLocale(locale);
        for (const QVoice &v : m_tts->availableVoices()) {
            const QString id = locale.bcp47Name() + QLatin1Char('/') + v.name();
            if (m_byIdentifier.contains(id))
                continue;
            m_byIdentifier.insert(id, {locale, v});
            m_voices.append({id, v.name(), locale.bcp47Name(), 1});
        }
    }
    m_tts->setLocale(before);
    m_tts->setVoice(beforeVoice);
    return m_voices;
}

QStringList QtSpeechSynth::preferredLanguages() const
{
    return QLocale::system().uiLanguages();
}

quint64 QtSpeechSynth::speak(const QString &text, const std::optional<QString> &voiceIdentifier, double rate)
{
    endCurrent(false);
    if (voiceIdentifier) {
        voices();
        const auto it = m_byIdentifier.constFind(*voiceIdentifier);
        if (it != m_byIdentifier.constEnd()) {
            m_tts->setLocale(it->first);
            m_tts->setVoice(it->second);
        }
    }
    m_tts->setRate(qtRate(rate));
    m_tts->setPitch(0.0);
    m_tts->setVolume(1.0);
    m_current = ++m_next;
    m_began = false;
    m_tts->say(text);
    if (m_tts->state() == QTextToSpeech::Speaking)
        m_began = true;
    return m_current;
}

void QtSpeechSynth::stop()
{
    const bool speaking = m_current != 0;
    endCurrent(false);
    if (speaking)
        m_tts->stop(QTextToSpeech::BoundaryHint::Immediate);
}

void QtSpeechSynth::onState(QTextToSpeech::State state)
{
    if (!m_current)
        return;
    switch (state) {
    case QTextToSpeech::Speaking:
        m_began = true;
        break;
    case QTextToSpeech::Ready:
        if (m_began)
            endCurrent(true);
        break;
    case QTextToSpeech::Error:
        endCurrent(false);
        break;
    case QTextToSpeech::Paused:
        break;
    }
}

void QtSpeechSynth::endCurrent(bool finished)
{
    const quint64 ended = std::exchange(m_current, 0);
    if (ended)
        reportEnd(ended, finished);
}

#include "moc_QtSpeechSynth.cpp"
