#include "platform/speech/linux/QtSpeechSynth.h"

#include <QLocale>

#include <algorithm>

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

QtSpeechSynth::QtSpeechSynth(const QString &engine, QObject *parent) : QObject(parent), m_wanted(engine) {}

QtSpeechSynth::~QtSpeechSynth()
{
    if (m_tts)
        m_tts->disconnect(this);
}

QTextToSpeech &QtSpeechSynth::tts() const
{
    if (!m_tts) {
        m_tts = std::make_unique<QTextToSpeech>(chooseEngine(m_wanted));
        auto *self = const_cast<QtSpeechSynth *>(this);
        connect(m_tts.get(), &QTextToSpeech::stateChanged, self, &QtSpeechSynth::onState);
    }
    return *m_tts;
}

QString QtSpeechSynth::engine() const
{
    return tts().engine();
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
    const QLocale before = tts().locale();
    const QVoice beforeVoice = tts().voice();
    for (const QLocale &locale : voiceLocales(tts().availableLocales())) {
        tts().setLocale(locale);
        for (const QVoice &v : tts().availableVoices()) {
            const QString id = locale.bcp47Name() + QLatin1Char('/') + v.name();
            if (m_byIdentifier.contains(id))
                continue;
            m_byIdentifier.insert(id, {locale, v});
            m_voices.append({id, v.name(), locale.bcp47Name(), 1});
        }
    }
    tts().setLocale(before);
    tts().setVoice(beforeVoice);
    return m_voices;
}

QStringList QtSpeechSynth::preferredLanguages() const
{
    return namedLanguages(QLocale::system().uiLanguages());
}

QList<QLocale> QtSpeechSynth::voiceLocales(QList<QLocale> locales)
{
    locales.removeIf([](const QLocale &l) { return l.language() == QLocale::C; });
    std::stable_sort(locales.begin(), locales.end(),
                     [](const QLocale &a, const QLocale &b) { return a.bcp47Name() < b.bcp47Name(); });
    return locales;
}

QStringList QtSpeechSynth::namedLanguages(const QStringList &uiLanguages)
{
    QStringList named;
    for (const QString &tag : uiLanguages) {
        const QLocale::Language language = QLocale(tag).language();
        if (language != QLocale::C && language != QLocale::AnyLanguage)
            named << tag;
    }
    return named;
}

quint64 QtSpeechSynth::speak(const QString &text, const std::optional<QString> &voiceIdentifier, double rate)
{
    endCurrent(false);
    voices();
    const auto it = voiceIdentifier ? m_byIdentifier.constFind(*voiceIdentifier) : m_byIdentifier.constEnd();
    if (it != m_byIdentifier.constEnd()) {
        tts().setLocale(it->first);
        tts().setVoice(it->second);
    } else {
        // No voice chosen: the engine's default voice for the user's language.
        const QStringList preferred = preferredLanguages();
        tts().setLocale(QLocale(preferred.isEmpty() ? QStringLiteral("en") : preferred.first()));
    }
    tts().setRate(qtRate(rate));
    tts().setPitch(0.0);
    tts().setVolume(1.0);
    m_current = ++m_next;
    m_began = false;
    tts().say(text);
    if (tts().state() == QTextToSpeech::Speaking)
        m_began = true;
    return m_current;
}

void QtSpeechSynth::stop()
{
    const bool speaking = m_current != 0;
    endCurrent(false);
    if (speaking)
        tts().stop(QTextToSpeech::BoundaryHint::Immediate);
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
