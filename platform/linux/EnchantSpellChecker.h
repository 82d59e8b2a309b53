#pragma once
// Spelling by Enchant over the system's dictionaries (hunspell-en-us and
// others installed). The dictionary is the user's language: the locale's
// (en_US), else its language alone (en), else American English. Without any
// dictionary no word is misspelt. Enchant is opened by its soname when a
// checker is made, not linked (its symbols were bound at every start);
// without it no word is misspelt either, and error() says why. One thread at
// a time.

#include "platform/SpellChecker.h"

#include <QByteArray>
#include <QString>
#include <memory>

class EnchantSpellChecker : public SpellChecker {
public:
    // An empty tag picks the user's language.
    explicit EnchantSpellChecker(const QString &languageTag = QString());
    // The same with the library at another name (tests).
    EnchantSpellChecker(const QString &languageTag, const QByteArray &library);
    ~EnchantSpellChecker() override;

    bool isMisspelled(const QString &word) const override;
    // The dictionary in use ("en_US"), empty without one.
    QString language() const { return m_language; }
    // What does not work and why, when the library could not be loaded.
    QString error() const { return m_error; }

private:
    struct Enchant;
    std::unique_ptr<Enchant> m_enchant;
    QString m_language;
    QString m_error;
};
