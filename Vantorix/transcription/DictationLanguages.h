#pragma once
// The languages dictation offers: the fixed table, display names, the summary of
// a selection, normalisation of any language tag to an offered code, and the
// suggested first selection from the system's languages and keyboard layouts.

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

using DictationLanguage = QPair<QString, QString>; // (code, English name)

// 74 rows; the first is ("auto", "Auto-detect").
const QList<DictationLanguage> &dictationLanguageTable();
// The table's codes without "auto" (73).
const QSet<QString> &supportedDictationLanguageCodes();

QString dictationLanguageName(const QString &code);
QString dictationLanguagesSummary(const QStringList &codes);
// At most six distinct offered codes, in the order first met.
QStringList normalizedLanguageCodes(const QStringList &tags);
// The primary language of each configured keyboard layout, in order.
QStringList keyboardInputSourceLanguages();
// The current code (when offered), then the system's languages, then the keyboard's; at most six.
QStringList suggestedDictationLanguages(const std::optional<QString> &current);

// Where the system's preferred languages and keyboard languages come from.
// The defaults read the locale's UI languages and the configured XKB layouts;
// tests install their own.
struct DictationLanguageSources {
    std::function<QStringList()> preferredLanguages;
    std::function<QStringList()> keyboardLanguages;
    static DictationLanguageSources system();
};
void installDictationLanguageSources(DictationLanguageSources sources);
