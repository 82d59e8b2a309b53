#include "Lectorine/interface/core/ScreenWords.h"

namespace screenwords {

QList<WordRange> ranges(const QString &text)
{
    QList<WordRange> words;
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        while (i < n && text.at(i).isSpace())
            ++i;
        if (i >= n)
            break;
        const int start = i;
        while (i < n && !text.at(i).isSpace())
            ++i;
        words.append(WordRange{start, i - start});
    }
    return words;
}

bool isBlank(const QString &text)
{
    for (const QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}

} // namespace screenwords
