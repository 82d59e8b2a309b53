#include "desktop/DictionarySearch.h"

namespace dictionarysearch {

QList<DictionaryResult> search(const QList<DictionaryWord> &entries, const QString &text)
{
    QList<DictionaryResult> results;
    if (text.isEmpty())
        return results;
    const QString query = text.toLower();
    for (const DictionaryWord &entry : entries) {
        const bool found = entry.word.toLower().contains(query) || entry.definition.toLower().contains(query)
            || (entry.shortcut && entry.shortcut->toLower().contains(query));
        if (!found)
            continue;
        DictionaryResult result;
        result.id = QUuid::createUuid();
        result.word = entry.word;
        result.definition = entry.definition;
        result.partOfSpeech = entry.word.contains(QLatin1Char(' ')) ? QStringLiteral("phrase") : QStringLiteral("noun");
        results.append(result);
    }
    return results;
}

} // namespace dictionarysearch
