#include "Lectorine/interface/core/TextAnchorOffsets.h"

#include <algorithm>
#include <cstdlib>

namespace textanchor {

namespace {

bool isSpaceUnit(QChar c)
{
    return !c.isSurrogate() && c.isSpace();
}

// The part of a word from its first to its last letter or digit.
std::optional<std::pair<QString, int>> coreOf(const QString &text, const WordRange &word)
{
    int first = -1;
    int last = -1;
    for (int i = word.location; i < word.end() && i < text.size(); ++i) {
        if (text.at(i).isLetterOrNumber()) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return std::nullopt;
    return std::pair<QString, int>(text.mid(first, last - first + 1), first);
}

// Cores longer than three units, longest first, equal lengths in order.
QList<std::pair<QString, int>> distinctive(const QList<std::pair<QString, int>> &cores)
{
    QList<std::pair<QString, int>> kept;
    for (const auto &c : cores)
        if (c.first.size() > 3)
            kept.append(c);
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
    return kept;
}

} // namespace

int sourceOffset(int textOffset, const QList<int> &insertions)
{
    int below = 0;
    for (const int i : insertions)
        if (i < textOffset)
            ++below;
    return textOffset - below;
}

int textOffset(int sourceOffset, QList<int> insertions)
{
    std::sort(insertions.begin(), insertions.end());
    int r = sourceOffset;
    for (const int i : insertions)
        if (r >= i)
            ++r;
    return r;
}

Separated separateParagraphs(const QString &text, QList<int> offsets)
{
    std::sort(offsets.begin(), offsets.end());
    Separated out;
    int last = 0;
    for (const int o : offsets) {
        if (o <= last || o >= text.size() || isSpaceUnit(text.at(o - 1)) || isSpaceUnit(text.at(o)))
            continue;
        out.text += QStringView(text).mid(last, o - last);
        out.insertions.append(int(out.text.size()));
        out.text += QLatin1Char('\n');
        last = o;
    }
    out.text += QStringView(text).mid(last);
    return out;
}

Compact compactUnits(const QString &text)
{
    Compact c;
    c.units.reserve(text.size());
    c.offsets.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar u = text.at(i);
        if (u == QChar(0xFFFC) || isSpaceUnit(u))
            continue;
        c.units.append(u);
        c.offsets.append(i);
    }
    return c;
}

std::optional<int> locate(const QString &preceding, const QString &following, const QString &searched, int near)
{
    const Compact t = compactUnits(searched);
    const QString f = compactUnits(following).units;
    const QString p = compactUnits(preceding).units;
    int firstSpace = 0;
    while (firstSpace < following.size() && !isSpaceUnit(following.at(firstSpace)))
        ++firstSpace;
    const QString w = compactUnits(following.left(firstSpace)).units;
    const qsizetype n = t.units.size();
    if (w.isEmpty() || n < w.size())
        return std::nullopt;
    std::optional<int> best;
    qsizetype bestScore = -1;
    qint64 bestDistance = 0;
    for (qsizetype i = 0; i + w.size() <= n; ++i) {
        if (QStringView(t.units).mid(i, w.size()) != QStringView(w))
            continue;
        const qsizetype most = std::min(f.size(), n - i);
        qsizetype fwd = 0;
        while (fwd < most && t.units.at(i + fwd) == f.at(fwd))
            ++fwd;
        if (fwd < std::min({w.size() + 20, n - i, f.size()}))
            continue;
        qsizetype back = 0;
        const qsizetype backMost = std::min(p.size(), i);
        while (back < backMost && t.units.at(i - 1 - back) == p.at(p.size() - 1 - back))
            ++back;
        const qsizetype score = fwd + back;
        const qint64 distance = std::llabs(qint64(t.offsets.at(i)) - near);
        if (score > bestScore || (score == bestScore && distance < bestDistance)) {
            bestScore = score;
            bestDistance = distance;
            best = t.offsets.at(i);
        }
    }
    return best;
}

QList<std::pair<QString, int>> landmarkWords(int index, const QList<WordRange> &words, const QString &text)
{
    if (index < 0 || index >= words.size())
        return {};
    QList<std::pair<QString, int>> before;
    for (int i = index; i >= std::max(index - 5, 0); --i)
        if (const auto c = coreOf(text, words.at(i)))
            before.append(*c);
    QList<std::pair<QString, int>> after;
    for (int i = index + 1; i < std::min(index + 9, int(words.size())); ++i)
        if (const auto c = coreOf(text, words.at(i)))
            after.append(*c);
    QList<std::pair<QString, int>> candidates = distinctive(before) + distinctive(after);
    if (candidates.isEmpty())
        candidates = before + after;
    return candidates.mid(0, 3);
}

namespace {

bool ignorableUnit(QChar c)
{
    return c == QChar(0xFFFC) || isSpaceUnit(c);
}

} // namespace

Extent matchExtent(const QString &a, int atA, const QString &b, int atB, int limit)
{
    Extent out;
    if (atA < 0 || atB < 0 || atA > a.size() || atB > b.size() || limit <= 0)
        return out;
    for (qsizetype i = atA, j = atB; out.forward < limit; ++i, ++j) {
        while (i < a.size() && ignorableUnit(a.at(i)))
            ++i;
        while (j < b.size() && ignorableUnit(b.at(j)))
            ++j;
        if (i >= a.size() || j >= b.size() || a.at(i) != b.at(j))
            break;
        ++out.forward;
    }
    for (qsizetype i = atA - 1, j = atB - 1; out.backward < limit; --i, --j) {
        while (i >= 0 && ignorableUnit(a.at(i)))
            --i;
        while (j >= 0 && ignorableUnit(b.at(j)))
            --j;
        if (j < 0 || i < 0 || a.at(i) != b.at(j))
            break;
        ++out.backward;
    }
    return out;
}

int nonSpaceUnits(const QString &text)
{
    return int(std::count_if(text.begin(), text.end(), [](QChar c) { return !ignorableUnit(c); }));
}

} // namespace textanchor
