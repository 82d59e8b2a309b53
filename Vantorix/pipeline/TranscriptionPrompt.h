#pragma once
// The free-text instruction sent with a take for the service's model.

#include <QList>
#include <QPair>
#include <QString>

using LanguageRow = QPair<QString, QString>; // (code, name)

// The translation targets: the dictation language table without "auto" and
// without its last three rows.
const QList<LanguageRow> &translationLanguages();

namespace prompt {
inline const QString kTranslatePrefix = QStringLiteral("MUST translate to ");
inline const QString kFileNameHint = QStringLiteral(
    "The user is dictating inside Cursor IDE. When they mention filenames (e.g. MyComponent.tsx, "
    "utils.ts, page.tsx), preserve the exact filename with extension as a single token. Do not split "
    "or rephrase filenames.");
}

QString transcriptionPrompt(bool translationEnabled, const QString &selectedTranslationLanguage,
                            const QList<LanguageRow> &languages, const QString &customPrompt,
                            const QString &frontmostAppName);
