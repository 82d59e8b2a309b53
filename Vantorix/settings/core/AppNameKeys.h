#pragma once
// How the name of an application or a site becomes something to draw: its
// lookup key, the other names it goes by, the host of its web site and the
// stable colour of its placeholder.

#include <QColor>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace appnamekeys {

// The text without zero-width characters, direction marks and the other
// default-ignorable or format code points.
QString removingFormatCharacters(const QString &text);
// Only the letters, marks and digits of any script, in order.
QString alphanumericsOnly(const QString &text);
// The name with format characters dropped and white space trimmed at both ends.
QString trimmedName(const QString &name);
// The lookup key: the trimmed name lower-cased, letters, marks and digits only
// ("Google Chrome" and "google-chrome" give "googlechrome").
QString appLookupKey(const QString &name);

// hash × 33 + code point for each code point of the text, wrapping in 64 bits.
std::int64_t djb2Hash(const QString &text, std::int64_t seed = 5381);
// The placeholder's palette index (0 to 7) and colour for a name.
int placeholderIndex(const QString &name);
QColor placeholderColor(const QString &name);
// The placeholder's letter: the trimmed name's first character upper-cased, or "?".
QString placeholderLetter(const QString &name);

// The key the application is known by under another name ("chrome" →
// "googlechrome"), if any.
std::optional<QString> aliasOf(const QString &key);
// The keys to look a name up by, in order: its key, that key's alias, and for a
// name of more than one word its first word's key and that key's alias.
QStringList lookupCandidates(const QString &name);
// The host of the web site the name stands for, if any: from the table, by an
// alias, the name itself when it reads as a host, else by its first word.
std::optional<QString> siteHost(const QString &name);

} // namespace appnamekeys
