#pragma once
// The user's dictation choices: languages, model, prompt, translation, how
// takes go out (socket or file, stacking), chat and functions, the bar's
// motion, and launch at login. Read from the settings at start; written back
// as they change (languages, filler words) or on savePreferences(). Also
// what a take sends from them: the dictionary and the prompt.

#include "pipeline/DictationRoles.h"
#include "pipeline/DictionaryPayload.h"
#include "pipeline/LoginItem.h"
#include "pipeline/TranscriptionPrompt.h"

#include "transcription/TakeTranslation.h"
#include "transcription/TranscriptionModelCatalog.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class NotificationCenter;
class QNetworkAccessManager;
class Scheduler;
class UserDefaults;

class DictationPreferences : public QObject {
    Q_OBJECT
public:
    struct Sources {
        std::function<QString()> frontmostApplicationName;
        // Puts the agent's speech engine back on the service when the model
        // catalogue resets the selection.
        std::function<void()> useServerEngine;
        // The network manager of the catalogue's fetches (not owned); none: its own.
        QNetworkAccessManager *network = nullptr;
    };

    // The notification centre and scheduler serve the model catalogue.
    DictationPreferences(UserDefaults &defaults, NotificationCenter &notifications, Scheduler &scheduler,
                         LoginItemService &loginItems, const DictationRoles &roles, Sources sources,
                         QObject *parent = nullptr);

    QString selectedLanguage() const { return m_selectedLanguage; }
    bool keepFillerWords() const { return m_keepFillerWords; }
    QStringList dictationLanguages() const { return m_dictationLanguages; }
    QString selectedModel() const { return m_selectedModel; }
    QString customPrompt() const { return m_customPrompt; }
    bool isPremiumUser() const { return m_isPremiumUser; }
    bool realTimePreviewEnabled() const { return m_realTimePreviewEnabled; }
    bool privacyModeEnabled() const { return m_privacyModeEnabled; }
    bool translationEnabled() const { return m_translationEnabled; }
    QString selectedTranslationLanguage() const { return m_selectedTranslationLanguage; }
    bool autoStartEnabled() const { return m_autoStartEnabled; }
    bool stackOverlappingRecordings() const { return m_stackOverlappingRecordings; }
    bool enableFunctions() const { return m_enableFunctions; }
    bool chatModeEnabled() const { return m_chatModeEnabled; }
    bool useWebSocket() const { return m_useWebSocket; }
    double visualizationVolatility() const { return m_visualizationVolatility; }
    double visualizationDamping() const { return m_visualizationDamping; }

    void setSelectedLanguage(const QString &value);
    void setKeepFillerWords(bool value); // stored at once
    // Stored at once; one language is also the selected one, several mean "auto".
    void setDictationLanguages(const QStringList &value);
    void setSelectedModel(const QString &value);
    void setCustomPrompt(const QString &value);
    void setIsPremiumUser(bool value);
    void setRealTimePreviewEnabled(bool value);
    void setPrivacyModeEnabled(bool value);
    void setTranslationEnabled(bool value);
    void setSelectedTranslationLanguage(const QString &value);
    void setStackOverlappingRecordings(bool value);
    void setEnableFunctions(bool value);
    void setChatModeEnabled(bool value);
    void setUseWebSocket(bool value);
    void setVisualizationVolatility(double value);
    void setVisualizationDamping(double value);

    // The choices above (not the account) into the settings, in one batch.
    void writePreferences();
    // Registers the login item on the first run and reads its state back.
    void syncLaunchAtLogin();
    // Registers or removes the login item (opening the approval page when asked).
    void applyLaunchAtLogin(bool on);
    // The model the service configured, unless the user chose one.
    void adoptRemoteSelectedModel();

    // The take's translation: the one asked for this take, else the setting's.
    std::optional<TakeTranslation> effectiveTranslation(const std::optional<TakeTranslation> &forThisTake) const;
    QList<DictionaryEntry> dictionaryPayload();
    QString dictionaryJSONString();
    QStringList dictionaryWords();
    QString transcriptionPrompt() const;

    TranscriptionModelCatalog &catalog() { return *m_catalog; }

Q_SIGNALS:
    void selectedLanguageChanged();
    void keepFillerWordsChanged();
    void dictationLanguagesChanged();
    void selectedModelChanged();
    void customPromptChanged();
    void isPremiumUserChanged();
    void realTimePreviewEnabledChanged();
    void privacyModeEnabledChanged();
    void translationEnabledChanged();
    void selectedTranslationLanguageChanged();
    void autoStartEnabledChanged();
    void stackOverlappingRecordingsChanged();
    void enableFunctionsChanged();
    void chatModeEnabledChanged();
    void useWebSocketChanged();
    void visualizationVolatilityChanged();
    void visualizationDampingChanged();

private:
    template<class T>
    void publish(T &field, const T &value, void (DictationPreferences::*changed)())
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT(this->*changed)();
    }
    void loadPreferences();
    void dictationLanguagesDidSet();
    void setAutoStartEnabled(bool value);

    UserDefaults &m_defaults;
    LoginItemService &m_loginItems;
    const DictationRoles &m_roles;
    Sources m_sources;
    DictionaryPayload m_dictionary;
    TranscriptionModelCatalog *m_catalog = nullptr;

    QString m_selectedLanguage = QStringLiteral("auto");
    bool m_keepFillerWords = false;
    QStringList m_dictationLanguages;
    QString m_selectedModel = QStringLiteral("microsoft/mai-transcribe-2");
    QString m_customPrompt;
    bool m_isPremiumUser = false;
    bool m_realTimePreviewEnabled = false;
    bool m_privacyModeEnabled = true;
    bool m_translationEnabled = false;
    QString m_selectedTranslationLanguage = QStringLiteral("en");
    bool m_autoStartEnabled = false;
    bool m_stackOverlappingRecordings = true;
    bool m_enableFunctions = true;
    bool m_chatModeEnabled = true;
    bool m_useWebSocket = true;
    double m_visualizationVolatility = 1.0;
    double m_visualizationDamping = 0.6;
};
