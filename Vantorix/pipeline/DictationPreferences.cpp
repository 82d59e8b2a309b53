#include "pipeline/DictationPreferences.h"

#include "pipeline/TakeControl.h"

#include "foundation/FileLog.h"
#include "transcription/DictationLanguages.h"

#include "platform/UserDefaults.h"

DictationPreferences::DictationPreferences(UserDefaults &defaults, NotificationCenter &notifications,
                                           Scheduler &scheduler, LoginItemService &loginItems,
                                           const DictationRoles &roles, Sources sources, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_loginItems(loginItems), m_roles(roles), m_sources(std::move(sources))
{
    m_keepFillerWords = m_defaults.boolValue(QStringLiteral("keepFillerWords"));
    loadPreferences();

    // The model list starts from the cache (or a placeholder for the selected
    // code) and follows the catalogue; the selection is shared both ways.
    m_catalog = new TranscriptionModelCatalog(
        TranscriptionModelCatalog::Services{m_defaults, notifications, scheduler, m_sources.useServerEngine}, nullptr,
        this);
    m_catalog->setAvailableModels(cachedTranscriptionModels(m_defaults, m_selectedModel));
    m_catalog->setSelectedModel(m_selectedModel);
    m_catalog->refreshCustomTranscriptionModels();
    connect(m_catalog, &TranscriptionModelCatalog::selectedModelChanged, this,
            [this](const QString &code) { setSelectedModel(code); });
    connect(this, &DictationPreferences::selectedModelChanged, m_catalog,
            [this] { m_catalog->setSelectedModel(m_selectedModel); });
}

void DictationPreferences::loadPreferences()
{
    auto boolOrTrue = [this](const char *key) {
        const QVariant v = m_defaults.object(QString::fromLatin1(key));
        return v.typeId() == QMetaType::Bool ? v.toBool() : true;
    };
    setIsPremiumUser(m_defaults.boolValue(QStringLiteral("isPremiumUser")));
    setRealTimePreviewEnabled(m_defaults.boolValue(QStringLiteral("realTimePreviewEnabled")));
    setTranslationEnabled(m_defaults.boolValue(QStringLiteral("translationEnabled")));
    setPrivacyModeEnabled(boolOrTrue("privacyModeEnabled"));
    setAutoStartEnabled(boolOrTrue("autoStartEnabled"));
    setStackOverlappingRecordings(boolOrTrue("stackOverlappingRecordings"));
    setEnableFunctions(boolOrTrue("enableFunctions"));
    setChatModeEnabled(boolOrTrue("chatModeEnabled"));
    setSelectedModel(
        m_defaults.string(QStringLiteral("selectedModel")).value_or(QStringLiteral("microsoft/mai-transcribe-2")));
    setCustomPrompt(m_defaults.string(QStringLiteral("customPrompt")).value_or(QString()));
    setSelectedTranslationLanguage(
        m_defaults.string(QStringLiteral("selectedTranslationLanguage")).value_or(QStringLiteral("en")));

    QStringList languages;
    if (const auto stored = m_defaults.stringArray(QStringLiteral("dictationLanguages"))) {
        languages = normalizedLanguageCodes(*stored);
    } else {
        const auto selected = m_defaults.string(QStringLiteral("selectedLanguage"));
        if (m_defaults.boolValue(QStringLiteral("has_completed_onboarding"))) {
            if (selected && !selected->isEmpty() && *selected != QLatin1String("auto"))
                languages = suggestedDictationLanguages(*selected);
        } else {
            languages = suggestedDictationLanguages(selected);
        }
    }
    m_dictationLanguages = languages;
    Q_EMIT dictationLanguagesChanged();
    dictationLanguagesDidSet();
}

void DictationPreferences::dictationLanguagesDidSet()
{
    setSelectedLanguage(m_dictationLanguages.size() == 1 ? m_dictationLanguages.first() : QStringLiteral("auto"));
    m_defaults.set(QStringLiteral("dictationLanguages"), m_dictationLanguages);
    m_defaults.setString(QStringLiteral("selectedLanguage"), m_selectedLanguage);
}

void DictationPreferences::writePreferences()
{
    UserDefaults::Batch batch(m_defaults);
    m_defaults.setBool(QStringLiteral("isPremiumUser"), m_isPremiumUser);
    m_defaults.setBool(QStringLiteral("realTimePreviewEnabled"), m_realTimePreviewEnabled);
    m_defaults.setBool(QStringLiteral("privacyModeEnabled"), m_privacyModeEnabled);
    m_defaults.setString(QStringLiteral("selectedLanguage"), m_selectedLanguage);
    m_defaults.setString(QStringLiteral("selectedModel"), m_selectedModel);
    m_defaults.setString(QStringLiteral("customPrompt"), m_customPrompt);
    m_defaults.setBool(QStringLiteral("translationEnabled"), m_translationEnabled);
    m_defaults.setString(QStringLiteral("selectedTranslationLanguage"), m_selectedTranslationLanguage);
    m_defaults.setBool(QStringLiteral("autoStartEnabled"), m_autoStartEnabled);
    m_defaults.setBool(QStringLiteral("stackOverlappingRecordings"), m_stackOverlappingRecordings);
    m_defaults.setBool(QStringLiteral("enableFunctions"), m_enableFunctions);
    m_defaults.setBool(QStringLiteral("chatModeEnabled"), m_chatModeEnabled);
}

void DictationPreferences::syncLaunchAtLogin()
{
    if (!m_defaults.contains(QStringLiteral("autoStartEnabled"))
        && m_loginItems.status() == LoginItemService::Status::NotRegistered)
        m_loginItems.registerItem();
    setAutoStartEnabled(m_loginItems.status() == LoginItemService::Status::Enabled);
    m_defaults.setBool(QStringLiteral("autoStartEnabled"), m_autoStartEnabled);
}

void DictationPreferences::applyLaunchAtLogin(bool on)
{
    if (on) {
        m_loginItems.registerItem();
        if (m_loginItems.status() == LoginItemService::Status::RequiresApproval)
            m_loginItems.openSystemSettingsLoginItems();
    } else {
        m_loginItems.unregisterItem();
    }
    setAutoStartEnabled(m_loginItems.status() == LoginItemService::Status::Enabled);
}

void DictationPreferences::adoptRemoteSelectedModel()
{
    if (m_defaults.boolValue(QStringLiteral("userOverrodeSelectedModel")))
        return;
    const QString stored = m_defaults.string(QStringLiteral("selectedModel")).value_or(QString());
    if (stored.isEmpty() || stored == m_selectedModel)
        return;
    verboseLog(QStringLiteral("[ContentViewModel] Adopting remote selectedModel: %1").arg(stored));
    setSelectedModel(stored);
}

std::optional<TakeTranslation>
DictationPreferences::effectiveTranslation(const std::optional<TakeTranslation> &forThisTake) const
{
    if (forThisTake)
        return forThisTake;
    if (m_translationEnabled)
        return TakeTranslation{QStringLiteral("auto"), m_selectedTranslationLanguage};
    return std::nullopt;
}

QList<DictionaryEntry> DictationPreferences::dictionaryPayload()
{
    DictionarySource &source = *m_roles.dictionary;
    return m_dictionary.build(source.userDictionaryJSON(), source.voiceCommandEntries(), m_defaults);
}

QString DictationPreferences::dictionaryJSONString()
{
    return DictionaryPayload::toJSONString(dictionaryPayload());
}

QStringList DictationPreferences::dictionaryWords()
{
    return DictionaryPayload::words(dictionaryPayload());
}

QString DictationPreferences::transcriptionPrompt() const
{
    return ::transcriptionPrompt(m_translationEnabled, m_selectedTranslationLanguage, translationLanguages(),
                                 m_customPrompt, m_sources.frontmostApplicationName());
}

void DictationPreferences::setSelectedLanguage(const QString &value)
{
    publish(m_selectedLanguage, value, &DictationPreferences::selectedLanguageChanged);
}

void DictationPreferences::setKeepFillerWords(bool value)
{
    if (m_keepFillerWords == value)
        return;
    m_keepFillerWords = value;
    Q_EMIT keepFillerWordsChanged();
    m_defaults.setBool(QStringLiteral("keepFillerWords"), value);
}

void DictationPreferences::setDictationLanguages(const QStringList &value)
{
    if (m_dictationLanguages == value)
        return;
    m_dictationLanguages = value;
    Q_EMIT dictationLanguagesChanged();
    dictationLanguagesDidSet();
}

void DictationPreferences::setSelectedModel(const QString &value)
{
    publish(m_selectedModel, value, &DictationPreferences::selectedModelChanged);
}

void DictationPreferences::setCustomPrompt(const QString &value)
{
    publish(m_customPrompt, value, &DictationPreferences::customPromptChanged);
}

void DictationPreferences::setIsPremiumUser(bool value)
{
    publish(m_isPremiumUser, value, &DictationPreferences::isPremiumUserChanged);
}

void DictationPreferences::setRealTimePreviewEnabled(bool value)
{
    publish(m_realTimePreviewEnabled, value, &DictationPreferences::realTimePreviewEnabledChanged);
}

void DictationPreferences::setPrivacyModeEnabled(bool value)
{
    publish(m_privacyModeEnabled, value, &DictationPreferences::privacyModeEnabledChanged);
}

void DictationPreferences::setTranslationEnabled(bool value)
{
    publish(m_translationEnabled, value, &DictationPreferences::translationEnabledChanged);
}

void DictationPreferences::setSelectedTranslationLanguage(const QString &value)
{
    publish(m_selectedTranslationLanguage, value, &DictationPreferences::selectedTranslationLanguageChanged);
}

void DictationPreferences::setAutoStartEnabled(bool value)
{
    publish(m_autoStartEnabled, value, &DictationPreferences::autoStartEnabledChanged);
}

void DictationPreferences::setStackOverlappingRecordings(bool value)
{
    publish(m_stackOverlappingRecordings, value, &DictationPreferences::stackOverlappingRecordingsChanged);
}

void DictationPreferences::setEnableFunctions(bool value)
{
    publish(m_enableFunctions, value, &DictationPreferences::enableFunctionsChanged);
}

void DictationPreferences::setChatModeEnabled(bool value)
{
    publish(m_chatModeEnabled, value, &DictationPreferences::chatModeEnabledChanged);
}

void DictationPreferences::setUseWebSocket(bool value)
{
    publish(m_useWebSocket, value, &DictationPreferences::useWebSocketChanged);
}

void DictationPreferences::setVisualizationVolatility(double value)
{
    publish(m_visualizationVolatility, value, &DictationPreferences::visualizationVolatilityChanged);
}

void DictationPreferences::setVisualizationDamping(double value)
{
    publish(m_visualizationDamping, value, &DictationPreferences::visualizationDampingChanged);
}

#include "moc_DictationPreferences.cpp"
