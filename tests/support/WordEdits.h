#pragma once
// How far a recognised text is from the words spoken: both as lower-case
// words without punctuation, and the number of words to change, add or drop
// to turn one list into the other.

#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace testsupport {

inline QStringList wordsOf(const QString &text)
{
    QString cleaned;
    for (const QChar c : text.toLower())
        cleaned += c.isLetterOrNumber() || c == QLatin1Char('\'') ? c : QLatin1Char(' ');
    return cleaned.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

inline int wordEdits(const QStringList &a, const QStringList &b)
{
    std::vector<int> row(size_t(b.size()) + 1);
    for (int j = 0; j <= b.size(); ++j)
        row[size_t(j)] = j;
    for (int i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= b.size(); ++j) {
            const int up = row[size_t(j)];
            row[size_t(j)] = std::min({up + 1, row[size_t(j) - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[size_t(b.size())];
}

} // namespace testsupport
