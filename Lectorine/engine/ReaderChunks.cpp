#include "Lectorine/engine/ReaderChunks.h"

#include <QTextBoundaryFinder>

namespace readerchunks {

namespace {

constexpr int kFirstClauseLimit = 60;
constexpr int kFirstHardLimit = 200;
constexpr int kLaterClauseLimit = 180;
constexpr int kLaterHardLimit = 420;

// Whether the word's last user-perceived character is a sentence mark.
bool endsSentence(const QString &word)
{
    if (word.isEmpty())
        return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
    finder.toEnd();
    const qsizetype end = word.size();
    const qsizetype start = finder.toPreviousBoundary();
    if (start < 0 || end - start != 1)
        return false;
    static const QString marks = QStringLiteral(".!?;:");
    return marks.contains(word.at(start));
}

} // namespace

QList<ReaderChunk> chunks(const QString &text, const QList<WordRange> &words, int from)
{
    QList<ReaderChunk> out;
    const int count = int(words.size());
    if (from < 0 || from >= count)
        return out;
    const auto push = [&](int first, int last) {
        const int start = words[first].location;
        out.append(ReaderChunk{text.mid(start, words[last].end() - start), first});
    };
    int start = from;
    int i = from;
    while (i < count) {
        const int span = words[i].end() - words[start].location;
        const bool first = out.isEmpty();
        const int clauseLimit = first ? kFirstClauseLimit : kLaterClauseLimit;
        const int hardLimit = first ? kFirstHardLimit : kLaterHardLimit;
        if (start < i && span > hardLimit) {
            push(start, i - 1);
            start = i;
            continue;
        }
        if (span >= clauseLimit && endsSentence(text.mid(words[i].location, words[i].length))) {
            push(start, i);
            start = i + 1;
        }
        ++i;
    }
    if (start < count)
        push(start, count - 1);
    return out;
}

} // namespace readerchunks
