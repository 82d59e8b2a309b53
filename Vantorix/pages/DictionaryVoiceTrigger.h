#pragma once
// The spoken phrases that open the dictionary page instead of being typed
// ("open dictionary", "add to my dictionary", "add a shortcut" …). The
// transcript must be one of the phrases as a whole once case, punctuation,
// digits and spacing are set aside; nothing is matched inside a longer text.

#include "pages/DictionaryRequest.h"

#include <QString>
#include <optional>

namespace dictionaryvoicetrigger {

std::optional<DictionaryRequest::Action> action(const QString &transcript);

// The selection in front as the new entry's text: a shortcut keeps its inner
// line breaks and spacing (it becomes the text the shortcut types); a word or
// phrase is one line with single spaces. Nothing left: none.
std::optional<QString> prefill(const std::optional<QString> &selection, DictionaryRequest::Action action);

}
