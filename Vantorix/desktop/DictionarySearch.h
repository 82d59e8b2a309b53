#pragma once
// The dictionary page's local search over the loaded entries: no service call.

#include "desktop/DictionaryWord.h"
#include "desktop/DictionaryResult.h"

#include <QList>

namespace dictionarysearch {

// The entries whose word, definition or shortcut holds the text (lower-cased,
// not trimmed), in their stored order; "phrase" for a word with a space,
// else "noun". An empty text finds nothing.
QList<DictionaryResult> search(const QList<DictionaryWord> &entries, const QString &text);

} // namespace dictionarysearch
