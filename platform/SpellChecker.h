#pragma once
// Tells whether a word is misspelt in the user's language.
//
// Implementations: memory/MemorySpellChecker (the words a test calls
// misspelt) and linux/EnchantSpellChecker (the system's dictionaries).

#include <QString>

class SpellChecker {
public:
    virtual ~SpellChecker() = default;
    // False for a word the checker cannot judge (no dictionary).
    virtual bool isMisspelled(const QString &word) const = 0;
};
