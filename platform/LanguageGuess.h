#pragma once
// Guesses the language a text is written in, among the two-letter languages
// given. Implementations: linux/TextcatLanguageGuess (libexttextcat's
// character n-gram profiles) and memory/MemoryLanguageGuess (tests).
// Safe to call from any thread.

#include <QString>
#include <QStringList>

#include <optional>

class LanguageGuess {
public:
    virtual ~LanguageGuess() = default;
    // The likeliest of the candidates, or none when the text says too little.
    virtual std::optional<QString> dominantLanguage(const QString &text, const QStringList &candidates) const = 0;
};
