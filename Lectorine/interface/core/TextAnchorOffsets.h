#pragma once
// Offsets of a passage being read against the text of the element it came
// from. The spoken text may hold line feeds the source does not (added
// between paragraphs delivered without a separator, so their edge words do
// not fuse); `insertions` are the text offsets of those line feeds,
// ascending. A text offset counts in the spoken text, a source offset in the
// element's own text; both in UTF-16 units.
//
// And the matching that finds the passage again in a fresh copy of the
// source text after the application re-rendered, reflowed or edited it: the
// texts are compared without white space and object-replacement characters,
// which renderers change freely, and every match is given as an offset into
// the real text.

#include "Lectorine/interface/core/WordRange.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace textanchor {

// The text offset minus the insertions below it; an added line feed maps to
// the source offset of the character after it.
int sourceOffset(int textOffset, const QList<int> &insertions);
// The inverse: sourceOffset(textOffset(s)) == s for every source offset.
int textOffset(int sourceOffset, QList<int> insertions);

struct Separated {
    QString text;
    QList<int> insertions;
};
// Puts a line feed at each offset where two paragraphs meet with no white
// space between them; offsets of 0, at or beyond the end, repeated or next to
// white space add nothing.
Separated separateParagraphs(const QString &text, QList<int> offsets);

// The units of a text without white space and U+FFFC, with the offset of
// each kept unit in the text.
struct Compact {
    QString units;
    QList<int> offsets;
};
Compact compactUnits(const QString &text);

// Where a known position continues in another text: `preceding` is the text
// before it, `following` the text from it on. The first word of `following`
// must match, and after it 20 more compact units (or up to the end of either
// text); the most matching units on both sides win, then the place nearer
// `near`, then the earlier. None when no place matches.
std::optional<int> locate(const QString &preceding, const QString &following, const QString &searched, int near);

// Up to three long, distinctive words around word `index` (the word itself
// and up to five before it, then up to eight after it), as their alphanumeric
// cores with the text offset where each core starts.
QList<std::pair<QString, int>> landmarkWords(int index, const QList<WordRange> &words, const QString &text);

// How far two texts agree around a position in each, passing over white
// space and U+FFFC in either (surrogate units are compared): the units that
// match forward from the offsets, and backward from the units before them,
// each at most `limit`. (0, 0) for an offset beyond its text.
struct Extent {
    int forward = 0;
    int backward = 0;
    bool operator==(const Extent &) const = default;
};
Extent matchExtent(const QString &a, int atA, const QString &b, int atB, int limit);
// The units of a text other than white space and U+FFFC.
int nonSpaceUnits(const QString &text);

} // namespace textanchor
