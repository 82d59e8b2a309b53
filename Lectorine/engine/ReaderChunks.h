#pragma once
// The pieces a text is spoken in: from a given word to the end, a short first
// piece so speech starts soon, then longer ones, each ending at a sentence
// mark where it can and never inside a word.

#include "Lectorine/interface/core/WordRange.h"

#include <QList>
#include <QString>

struct ReaderChunk {
    QString text; // the source's slice from the first word's start to the last word's end
    int firstWord = 0; // index of its first word in the whole text's words
    bool operator==(const ReaderChunk &) const = default;
};

namespace readerchunks {

QList<ReaderChunk> chunks(const QString &text, const QList<WordRange> &words, int from);

} // namespace readerchunks
