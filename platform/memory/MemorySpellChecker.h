#pragma once
// Calls misspelt exactly the words a test gives it.

#include "platform/SpellChecker.h"

#include <QSet>

class MemorySpellChecker : public SpellChecker {
public:
    MemorySpellChecker() = default;
    explicit MemorySpellChecker(QSet<QString> words) : misspelled(std::move(words)) {}
    bool isMisspelled(const QString &word) const override { return misspelled.contains(word); }
    QSet<QString> misspelled;
};
