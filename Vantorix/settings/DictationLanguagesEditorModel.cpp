#include "settings/DictationLanguagesEditorModel.h"

#include "pipeline/DictationPreferences.h"

#include <algorithm>

DictationLanguagesEditorModel::DictationLanguagesEditorModel(DictationPreferences &preferences,
                                                             std::function<QStringList()> systemLanguageTags,
                                                             QObject *parent)
    : QObject(parent), m_preferences(preferences), m_systemLanguageTags(std::move(systemLanguageTags))
{
    connect(&m_preferences, &DictationPreferences::dictationLanguagesChanged, this,
            &DictationLanguagesEditorModel::changed);
}

QStringList DictationLanguagesEditorModel::languages() const
{
    return m_preferences.dictationLanguages();
}

QString DictationLanguagesEditorModel::subtitle() const
{
    return languages().isEmpty() ? QStringLiteral("Any language, detected automatically")
                                 : QStringLiteral("Transcription picks only from these");
}

QList<DictationLanguage> DictationLanguagesEditorModel::addableLanguages() const
{
    const QStringList chosen = languages();
    QList<DictationLanguage> available;
    for (const DictationLanguage &entry : dictationLanguageTable())
        if (entry.first != QLatin1String("auto") && !chosen.contains(entry.first))
            available.append(entry);
    QList<DictationLanguage> result;
    for (const QString &code : m_systemLanguages) {
        const auto it = std::find_if(available.cbegin(), available.cend(),
                                     [&code](const DictationLanguage &e) { return e.first == code; });
        if (it != available.cend())
            result.append(*it);
    }
    QList<DictationLanguage> others;
    for (const DictationLanguage &entry : available)
        if (!m_systemLanguages.contains(entry.first))
            others.append(entry);
    // Plain comparison of the names, not the locale's collation.
    std::stable_sort(others.begin(), others.end(),
                     [](const DictationLanguage &a, const DictationLanguage &b) { return a.second < b.second; });
    return result + others;
}

bool DictationLanguagesEditorModel::showsSystemLanguagesButton() const
{
    return !m_systemLanguages.isEmpty() && m_systemLanguages != languages();
}

QString DictationLanguagesEditorModel::systemLanguagesButtonTitle() const
{
    return QStringLiteral("Use system languages (") + dictationLanguagesSummary(m_systemLanguages) + QLatin1Char(')');
}

void DictationLanguagesEditorModel::add(const QString &code)
{
    QStringList next = languages();
    if (next.size() >= kMaxLanguages)
        return; // the menu is disabled; a late click adds nothing
    next.append(code);
    m_preferences.setDictationLanguages(next);
}

void DictationLanguagesEditorModel::remove(const QString &code)
{
    QStringList next = languages();
    next.removeAll(code);
    m_preferences.setDictationLanguages(next);
}

void DictationLanguagesEditorModel::useSystemLanguages()
{
    m_preferences.setDictationLanguages(m_systemLanguages);
}

void DictationLanguagesEditorModel::detectAnyLanguage()
{
    m_preferences.setDictationLanguages({});
}

void DictationLanguagesEditorModel::refreshSystemLanguages()
{
    const QStringList next = normalizedLanguageCodes(m_systemLanguageTags ? m_systemLanguageTags() : QStringList());
    if (next == m_systemLanguages)
        return;
    m_systemLanguages = next;
    Q_EMIT changed();
}

#include "moc_DictationLanguagesEditorModel.cpp"
