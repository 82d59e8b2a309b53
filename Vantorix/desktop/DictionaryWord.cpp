#include "desktop/DictionaryWord.h"

#include <QCollator>
#include <algorithm>

namespace dictionaryword {

void sortByWord(QList<DictionaryWord> &entries)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entries.begin(), entries.end(), [&collator](const DictionaryWord &a, const DictionaryWord &b) {
        return collator.compare(a.word, b.word) < 0;
    });
}

} // namespace dictionaryword
