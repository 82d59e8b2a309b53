#include "desktop/DictionaryEntry.h"

#include <QCollator>
#include <algorithm>

namespace dictionaryentry {

void sortByWord(QList<DictionaryEntry> &entries)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entries.begin(), entries.end(), [&collator](const DictionaryEntry &a, const DictionaryEntry &b) {
        return collator.compare(a.word, b.word) < 0;
    });
}

} // namespace dictionaryentry
