#include "pipeline/TranscriptionPrompt.h"

#include "transcription/DictationLanguages.h"

#include <QStringList>

const QList<LanguageRow> &translationLanguages()
{
    static const QList<LanguageRow> rows = [] {
        QList<LanguageRow> all;
        for (const auto &row : dictationLanguageTable())
            all.append(LanguageRow(row.first, row.second));
        if (!all.isEmpty() && all.first().first == QLatin1String("auto"))
            all.removeFirst();
        for (int i = 0; i < 3 && !all.isEmpty(); ++i)
            all.removeLast();
        return all;
    }();
    return rows;
}

QString transcriptionPrompt(bool translationEnabled, const QString &selectedTranslationLanguage,
                            const QList<LanguageRow> &languages, const QString &customPrompt,
                            const QString &frontmostAppName)
{
    QStringList parts;
    if (translationEnabled) {
        QString name = selectedTranslationLanguage;
        for (const auto &row : languages) {
            if (row.first == selectedTranslationLanguage) {
                name = row.second;
                break;
            }
        }
        parts << prompt::kTranslatePrefix + name;
    } else if (!customPrompt.isEmpty()) {
        parts << customPrompt;
    }
    if (frontmostAppName.toLower().contains(QLatin1String("cursor")))
        parts << prompt::kFileNameHint;
    return parts.join(QStringLiteral(". "));
}
