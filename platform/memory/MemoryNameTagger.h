#pragma once
// Knows the names a test gives it, spelt exactly.

#include "platform/NameTagger.h"

#include <QSet>

class MemoryNameTagger : public NameTagger {
public:
    MemoryNameTagger() = default;
    explicit MemoryNameTagger(QSet<QString> known) : names(std::move(known)) {}
    bool firstTokenIsName(const QString &context, qsizetype textStart) const override
    {
        const QString token = firstToken(context, textStart);
        return !token.isEmpty() && names.contains(token);
    }
    QSet<QString> names;
};
