#pragma once
// A language guess for tests: the answer set per exact text, else the
// fallback (none by default), kept only when it is among the candidates.

#include "platform/LanguageGuess.h"

#include <QHash>

class MemoryLanguageGuess : public LanguageGuess {
public:
    QHash<QString, QString> answers;
    std::optional<QString> fallback;
    mutable QStringList asked;

    std::optional<QString> dominantLanguage(const QString &text, const QStringList &candidates) const override
    {
        asked.append(text);
        const std::optional<QString> answer = answers.contains(text) ? answers.value(text) : fallback;
        if (answer && candidates.contains(*answer))
            return answer;
        return std::nullopt;
    }
};
