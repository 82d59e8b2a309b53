#include "platform/linux/TextcatLanguageGuess.h"

#include "platform/PlatformLogging.h"

#include <QFile>
#include <QTemporaryFile>

#include <textcat.h>

TextcatLanguageGuess::TextcatLanguageGuess(QString fingerprints) : m_folder(std::move(fingerprints))
{
    if (!m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
}

TextcatLanguageGuess::~TextcatLanguageGuess()
{
    for (void *handle : std::as_const(m_classifiers))
        if (handle)
            textcat_Done(handle);
}

void *TextcatLanguageGuess::classifierFor(const QStringList &candidates) const
{
    const QString key = candidates.join(QLatin1Char(','));
    if (const auto it = m_classifiers.constFind(key); it != m_classifiers.cend())
        return *it;
    void *handle = nullptr;
    QTemporaryFile conf;
    if (conf.open()) {
        for (const QString &language : candidates) {
            // Only plain language codes name a fingerprint file.
            bool plain = !language.isEmpty();
            for (const QChar c : language)
                plain = plain && c >= QLatin1Char('a') && c <= QLatin1Char('z');
            if (plain && QFile::exists(m_folder + language + QStringLiteral(".lm")))
                conf.write((language + QStringLiteral(".lm ") + language + QLatin1Char('\n')).toUtf8());
        }
        conf.flush();
        handle = special_textcat_Init(QFile::encodeName(conf.fileName()).constData(),
                                      QFile::encodeName(m_folder).constData());
    }
    if (!handle)
        qCWarning(lcPlatform) << "[TextcatLanguageGuess] the language fingerprints could not be loaded";
    m_classifiers.insert(key, handle);
    return handle;
}

std::optional<QString> TextcatLanguageGuess::dominantLanguage(const QString &text, const QStringList &candidates) const
{
    if (text.trimmed().isEmpty() || candidates.isEmpty())
        return std::nullopt;
    QMutexLocker lock(&m_mutex);
    void *handle = classifierFor(candidates);
    if (!handle)
        return std::nullopt;
    const QByteArray utf8 = text.toUtf8();
    const QString answer = QString::fromUtf8(textcat_Classify(handle, utf8.constData(), size_t(utf8.size())));
    // "[en][de]…": the first is the likeliest.
    if (!answer.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const QString first = answer.mid(1, answer.indexOf(QLatin1Char(']')) - 1);
    if (!candidates.contains(first))
        return std::nullopt;
    return first;
}
