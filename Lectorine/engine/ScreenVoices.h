#pragma once
// The language of a text and the voice for a language: the user's choice for
// that language when it names a catalogue voice, else the catalogue's first.

#include "Lectorine/engine/ReaderVoice.h"

#include <QString>
#include <QVariantMap>

#include <optional>

class LanguageGuess;

namespace screenvoices {

// The catalogue's languages: "el", "en", "es", "fr", "de", "it".
QStringList languages();
// The language of the text's first 2000 characters among those; "en" when
// the guess finds none.
QString detectLanguage(const LanguageGuess &guess, const QString &text);
std::optional<ReaderVoice> voice(const QString &language, const QVariantMap &choices);
// The voice for the text's language, else for English: never none.
ReaderVoice voiceFor(const LanguageGuess &guess, const QString &text, const QVariantMap &choices);

} // namespace screenvoices
