#pragma once
// Invisible formatting characters (zero-width spaces and joiners, direction
// marks, byte-order marks, variation selectors, soft hyphens …) taken out of a
// name or transcript, code point by code point: a code point that Unicode
// calls default-ignorable, or whose category is Format, goes; every other one
// stays in its place (tabs, line breaks and no-break spaces among them).

#include <QString>

QString removingFormatCharacters(const QString &text);
