#include "pipeline/DictationPreferences.h"

#include "api/APISettings.h"

#include "pipeline/PipelineSettings.h"
#include "pipeline/TakeControl.h"

#include "foundation/FileLog.h"
#include "foundation/FoundationSettings.h"
#include "transcription/DictationLanguages.h"

#include "platform/UserDefaults.h"

DictationPreferences::DictationPreferences(UserDefaults &defaults, NotificationCenter &notifications,
                                           Scheduler &scheduler, LoginItemService &loginItems,
                                           const DictationRoles &roles, Sources sources, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_loginItems(loginItems), m_roles(roles), m_sources(std::move(sources))
{
    m_keepFillerWords = m_defaults.boolValue(pipelinesettings::kKeepFillerWords.name);
    loadPreferences();

    // The model list starts from the cache (or a placeholder for the selected
    // code) and follows the catalogue; the selection is shared both ways.
    m_catalog = new TranscriptionModelCatalog(
        TranscriptionModelCatalog::Services{m_defaults, notifications, scheduler, m_sources.useServerEngine},
        m_sources.network, this);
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
    // Only a stored Bool counts; anything else reads as the key's fallback.
    auto storedBool = [this](const settings::Key<bool> &key) {
        const QVariant v = m_defaults.object(key.name);
        return v.typeId() == QMetaType::Bool ? v.toBool() : key.fallback;
    };
    setIsPremiumUser(m_defaults.boolValue(pipelinesettings::kIsPremiumUser.name));
    setRealTimePreviewEnabled(m_defaults.boolValue(pipelinesettings::kRealTimePreviewEnabled.name));
    setTranslationEnabled(m_defaults.boolValue(pipelinesettings::kTranslationEnabled.name));
    setPrivacyModeEnabled(storedBool(pipelinesettings::kPrivacyModeEnabled));
    setAutoStartEnabled(storedBool(pipelinesettings::kAutoStartEnabled));
    setStackOverlappingRecordings(storedBool(pipelinesettings::kStackOverlappingRecordings));
    setEnableFunctions(storedBool(pipelinesettings::kEnableFunctions));
    setChatModeEnabled(storedBool(pipelinesettings::kChatModeEnabled));
    setSelectedModel(settings::read(m_defaults, apisettings::kSelectedModel));
    setCustomPrompt(m_defaults.string(pipelinesettings::kCustomPrompt.name).value_or(QString()));
    setSelectedTranslationLanguage(settings::read(m_defaults, pipelinesettings::kSelectedTranslationLanguage));

    QStringList languages;
    if (const auto stored = m_defaults.stringArray(pipelinesettings::kDictationLanguages.name)) {
        languages = normalizedLanguageCodes(*stored);
    } else {
        const auto selected = m_defaults.string(pipelinesettings::kSelectedLanguage.name);
        if (m_defaults.boolValue(foundationsettings::kHasCompletedOnboarding.name)) {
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
    m_defaults.set(pipelinesettings::kDictationLanguages.name, m_dictationLanguages);
    m_defaults.setString(pipelinesettings::kSelectedLanguage.name, m_selectedLanguage);
}

void DictationPreferences::writePreferences()
{
    UserDefaults::Batch batch(m_defaults);
    m_defaults.setBool(pipelinesettings::kIsPremiumUser.name, m_isPremiumUser);
    m_defaults.setBool(pipelinesettings::kRealTimePreviewEnabled.name, m_realTimePreviewEnabled);
    m_defaults.setBool(pipelinesettings::kPrivacyModeEnabled.name, m_privacyModeEnabled);
    m_defaults.setString(pipelinesettings::kSelectedLanguage.name, m_selectedLanguage);
    m_defaults.setString(apisettings::kSelectedModel.name, m_selectedModel);
    m_defaults.setString(pipelinesettings::kCustomPrompt.name, m_customPrompt);
    m_defaults.setBool(pipelinesettings::kTranslationEnabled.name, m_translationEnabled);
    m_defaults.setString(pipelinesettings::kSelectedTranslationLanguage.name, m_selectedTranslationLanguage);
    m_defaults.setBool(pipelinesettings::kAutoStartEnabled.name, m_autoStartEnabled);
    m_defaults.setBool(pipelinesettings::kStackOverlappingRecordings.name, m_stackOverlappingRecordings);
    m_defaults.setBool(pipelinesettings::kEnableFunctions.name, m_enableFunctions);
    m_defaults.setBool(pipelinesettings::kChatModeEnabled.name, m_chatModeEnabled);
}

void DictationPreferences::syncLaunchAtLogin()
{
    if (!m_defaults.contains(pipelinesettings::kAutoStartEnabled.name)
        && m_loginItems.status() == LoginItemService::Status::NotRegistered)
        m_loginItems.registerItem();
    setAutoStartEnabled(m_loginItems.status() == LoginItemService::Status::Enabled);
    m_defaults.setBool(pipelinesettings::kAutoStartEnabled.name, m_autoStartEnabled);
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
    if (m_defaults.boolValue(apisettings::kUserOverrodeSelectedModel.name))
        return;
    const QString stored = m_defaults.string(apisettings::kSelectedModel.name).value_or(QString());
    if (stored.isEmpty() || stored == m_selectedModel)
        return;
    verboseLog(QStringLiteral("[DictationPreferences] Adopting remote selectedModel: %1").arg(stored));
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
    m_defaults.setBool(pipelinesettings::kKeepFillerWords.name, value);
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
