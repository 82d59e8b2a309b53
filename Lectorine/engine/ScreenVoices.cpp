#include "Lectorine/engine/ScreenVoices.h"

#include "Lectorine/engine/MicrosoftVoices.h"
#include "platform/LanguageGuess.h"

namespace screenvoices {

QStringList languages()
{
    QStringList out;
    for (const QString &name : microsoftvoices::names())
        if (!out.contains(name.left(2)))
            out.append(name.left(2));
    return out;
}

QString detectLanguage(const LanguageGuess &guess, const QString &text)
{
    return guess.dominantLanguage(text.left(2000), languages()).value_or(QStringLiteral("en"));
}

std::optional<ReaderVoice> voice(const QString &language, const QVariantMap &choices)
{
    if (const auto it = choices.constFind(language); it != choices.cend())
        if (const std::optional<ReaderVoice> chosen = ReaderVoice::fromId(it->toString()))
            return chosen;
    if (const std::optional<QString> first = microsoftvoices::firstVoice(language))
        return ReaderVoice::named(*first);
    return std::nullopt;
}

ReaderVoice voiceFor(const LanguageGuess &guess, const QString &text, const QVariantMap &choices)
{
    if (const std::optional<ReaderVoice> v = voice(detectLanguage(guess, text), choices))
        return *v;
    return *voice(QStringLiteral("en"), choices);
}

} // namespace screenvoices
