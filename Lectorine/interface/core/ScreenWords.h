#pragma once
// The words the reader counts in: every maximal run of characters that are
// not white space, as UTF-16 ranges of the text. Word index i anywhere in the
// reader (the narrator's word, the voice's word marks, a restart) is the i-th
// range of ranges() of the text being read.

#include "Lectorine/interface/core/WordRange.h"

#include <QList>
#include <QString>

namespace screenwords {

QList<WordRange> ranges(const QString &text);
// True when the text holds nothing but white space (also when it is empty).
bool isBlank(const QString &text);

} // namespace screenwords
