#pragma once
// Spelling by Enchant over the system's dictionaries (hunspell-en-us and
// others installed). The dictionary is the user's language: the locale's
// (en_US), else its language alone (en), else American English. Without any
// dictionary no word is misspelt. One thread at a time.

#include "platform/SpellChecker.h"

#include <QString>
#include <memory>

class EnchantSpellChecker : public SpellChecker {
public:
    // An empty tag picks the user's language.
    explicit EnchantSpellChecker(const QString &languageTag = QString());
    ~EnchantSpellChecker() override;

    bool isMisspelled(const QString &word) const override;
    // The dictionary in use ("en_US"), empty without one.
    QString language() const { return m_language; }

private:
    struct Enchant;
    std::unique_ptr<Enchant> m_enchant;
    QString m_language;
};
