#pragma once
// The application's observable settings: 32 preferences, each a property with
// a change signal. It owns no key: each preference is stored under the
// settings::Key (name and default) of the subsystem it belongs to
// (insertion/InsertionSettings.h, clipboard/core/ClipboardSettings.h,
// agent/core/AgentSettings.h, voicecommands/core/VoiceCommandsSettings.h,
// audio/AudioSettings.h, pipeline/PipelineSettings.h). Loaded once at
// construction (nothing is written while loading); every change of any
// property writes all of them back.
//
// Two properties have write rules: maxHistoryItems is raised to at least 10,
// and autoSubmitAppNames is normalised (trimmed, no empty or "unknown" names,
// one entry per case- and diacritic-folded name, first written form kept).
// A setter emits settingsWillChange(), stores the value, emits the property's
// own signal with it, then applies the rule and saves; subscribers see every
// stored value, including the intermediate value of a clamped write (3, then 10).
//
// The clipboard history's hot key is KeyChord text ("Shift+Super+v"). Stored in
// the older form (a modifier mask and key code of another system's numbering),
// it is rewritten once at loading, the one write a load makes; text that
// names no key, or no key at all, loads as the default.
//
// Used on the main thread. Also holds the Auto Enter rules (targets, word
// limits and the decision).

#include "foundation/AutoEnterDecision.h"
#include "foundation/AutoSubmitAppOption.h"
#include "foundation/AutoEnterWordLimit.h"
#include "Holdwell/store/core/ClipboardItem.h"
#include "platform/KeyChord.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class UserDefaults;

using AutoEnterWordLimits = QMap<QString, AutoEnterWordLimit>;

class AppSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool clipboardHistoryEnabled READ clipboardHistoryEnabled WRITE setClipboardHistoryEnabled NOTIFY
                   clipboardHistoryEnabledChanged)
    Q_PROPERTY(KeyChord hotkey READ hotkey WRITE setHotkey NOTIFY hotkeyChanged)
    Q_PROPERTY(qint64 maxHistoryItems READ maxHistoryItems WRITE setMaxHistoryItems NOTIFY maxHistoryItemsChanged)
    Q_PROPERTY(
        bool clearHistoryOnQuit READ clearHistoryOnQuit WRITE setClearHistoryOnQuit NOTIFY clearHistoryOnQuitChanged)
    Q_PROPERTY(bool pasteToLastInput READ pasteToLastInput WRITE setPasteToLastInput NOTIFY pasteToLastInputChanged)
    Q_PROPERTY(bool spaceAfterSentenceEnd READ spaceAfterSentenceEnd WRITE setSpaceAfterSentenceEnd NOTIFY
                   spaceAfterSentenceEndChanged)
    Q_PROPERTY(bool autoPaste READ autoPaste WRITE setAutoPaste NOTIFY autoPasteChanged)
    Q_PROPERTY(bool autoSubmitEnabled READ autoSubmitEnabled WRITE setAutoSubmitEnabled NOTIFY autoSubmitEnabledChanged)
    Q_PROPERTY(QStringList autoSubmitAppNames READ autoSubmitAppNames WRITE setAutoSubmitAppNames NOTIFY
                   autoSubmitAppNamesChanged)
    Q_PROPERTY(QStringList autoSubmitSites READ autoSubmitSites WRITE setAutoSubmitSites NOTIFY autoSubmitSitesChanged)
    Q_PROPERTY(AutoEnterWordLimits autoSubmitWordLimits READ autoSubmitWordLimits WRITE setAutoSubmitWordLimits NOTIFY
                   autoSubmitWordLimitsChanged)
    Q_PROPERTY(bool showMediaBar READ showMediaBar WRITE setShowMediaBar NOTIFY showMediaBarChanged)
    Q_PROPERTY(bool suppressAccessibilityAlert READ suppressAccessibilityAlert WRITE setSuppressAccessibilityAlert
                   NOTIFY suppressAccessibilityAlertChanged)
    Q_PROPERTY(bool dismissRecentOnPaste READ dismissRecentOnPaste WRITE setDismissRecentOnPaste NOTIFY
                   dismissRecentOnPasteChanged)
    Q_PROPERTY(bool agentCommandEnabled READ agentCommandEnabled WRITE setAgentCommandEnabled NOTIFY
                   agentCommandEnabledChanged)
    Q_PROPERTY(
        QString agentTriggerPhrase READ agentTriggerPhrase WRITE setAgentTriggerPhrase NOTIFY agentTriggerPhraseChanged)
    Q_PROPERTY(bool agentSpeakResponses READ agentSpeakResponses WRITE setAgentSpeakResponses NOTIFY
                   agentSpeakResponsesChanged)
    Q_PROPERTY(QString agentVoiceIdentifier READ agentVoiceIdentifier WRITE setAgentVoiceIdentifier NOTIFY
                   agentVoiceIdentifierChanged)
    Q_PROPERTY(double agentSpeechRate READ agentSpeechRate WRITE setAgentSpeechRate NOTIFY agentSpeechRateChanged)
    Q_PROPERTY(QString agentTTSEngine READ agentTTSEngine WRITE setAgentTTSEngine NOTIFY agentTTSEngineChanged)
    Q_PROPERTY(QString agentKokoroVoice READ agentKokoroVoice WRITE setAgentKokoroVoice NOTIFY agentKokoroVoiceChanged)
    Q_PROPERTY(bool agentHandsFree READ agentHandsFree WRITE setAgentHandsFree NOTIFY agentHandsFreeChanged)
    Q_PROPERTY(QString agentASREngine READ agentASREngine WRITE setAgentASREngine NOTIFY agentASREngineChanged)
    Q_PROPERTY(bool orvelRoutingEnabled READ orvelRoutingEnabled WRITE setOrvelRoutingEnabled NOTIFY
                   orvelRoutingEnabledChanged)
    Q_PROPERTY(QString orvelProjectPath READ orvelProjectPath WRITE setOrvelProjectPath NOTIFY orvelProjectPathChanged)
    Q_PROPERTY(double orvelActionThreshold READ orvelActionThreshold WRITE setOrvelActionThreshold NOTIFY
                   orvelActionThresholdChanged)
    Q_PROPERTY(bool orvelPrefilterEnabled READ orvelPrefilterEnabled WRITE setOrvelPrefilterEnabled NOTIFY
                   orvelPrefilterEnabledChanged)
    Q_PROPERTY(bool dictationSoundsEnabled READ dictationSoundsEnabled WRITE setDictationSoundsEnabled NOTIFY
                   dictationSoundsEnabledChanged)
    Q_PROPERTY(bool orvelActionsOnlyInCommandMode READ orvelActionsOnlyInCommandMode WRITE
                   setOrvelActionsOnlyInCommandMode NOTIFY orvelActionsOnlyInCommandModeChanged)
    Q_PROPERTY(bool sendToChatGPTEnabled READ sendToChatGPTEnabled WRITE setSendToChatGPTEnabled NOTIFY
                   sendToChatGPTEnabledChanged)
    Q_PROPERTY(bool sendToClaudeEnabled READ sendToClaudeEnabled WRITE setSendToClaudeEnabled NOTIFY
                   sendToClaudeEnabledChanged)
    Q_PROPERTY(bool sendToClaudeCodeEnabled READ sendToClaudeCodeEnabled WRITE setSendToClaudeCodeEnabled NOTIFY
                   sendToClaudeCodeEnabledChanged)

public:
    // Loads every setting from `defaults` (which must outlive this object).
    explicit AppSettings(UserDefaults &defaults, QObject *parent = nullptr);

    bool clipboardHistoryEnabled() const { return m_clipboardHistoryEnabled; }
    KeyChord hotkey() const { return m_hotkey; }
    qint64 maxHistoryItems() const { return m_maxHistoryItems; }
    bool clearHistoryOnQuit() const { return m_clearHistoryOnQuit; }
    bool pasteToLastInput() const { return m_pasteToLastInput; }
    bool spaceAfterSentenceEnd() const { return m_spaceAfterSentenceEnd; }
    bool autoPaste() const { return m_autoPaste; }
    bool autoSubmitEnabled() const { return m_autoSubmitEnabled; }
    QStringList autoSubmitAppNames() const { return m_autoSubmitAppNames; }
    QStringList autoSubmitSites() const { return m_autoSubmitSites; }
    AutoEnterWordLimits autoSubmitWordLimits() const { return m_autoSubmitWordLimits; }
    bool showMediaBar() const { return m_showMediaBar; }
    bool suppressAccessibilityAlert() const { return m_suppressAccessibilityAlert; }
    bool dismissRecentOnPaste() const { return m_dismissRecentOnPaste; }
    bool agentCommandEnabled() const { return m_agentCommandEnabled; }
    QString agentTriggerPhrase() const { return m_agentTriggerPhrase; }
    bool agentSpeakResponses() const { return m_agentSpeakResponses; }
    QString agentVoiceIdentifier() const { return m_agentVoiceIdentifier; }
    double agentSpeechRate() const { return m_agentSpeechRate; }
    QString agentTTSEngine() const { return m_agentTTSEngine; }
    QString agentKokoroVoice() const { return m_agentKokoroVoice; }
    bool agentHandsFree() const { return m_agentHandsFree; }
    QString agentASREngine() const { return m_agentASREngine; }
    bool orvelRoutingEnabled() const { return m_orvelRoutingEnabled; }
    QString orvelProjectPath() const { return m_orvelProjectPath; }
    double orvelActionThreshold() const { return m_orvelActionThreshold; }
    bool orvelPrefilterEnabled() const { return m_orvelPrefilterEnabled; }
    bool dictationSoundsEnabled() const { return m_dictationSoundsEnabled; }
    bool orvelActionsOnlyInCommandMode() const { return m_orvelActionsOnlyInCommandMode; }
    bool sendToChatGPTEnabled() const { return m_sendToChatGPTEnabled; }
    bool sendToClaudeEnabled() const { return m_sendToClaudeEnabled; }
    bool sendToClaudeCodeEnabled() const { return m_sendToClaudeCodeEnabled; }

    void setClipboardHistoryEnabled(bool value);
    void setHotkey(const KeyChord &value);
    void setMaxHistoryItems(qint64 value);
    void setClearHistoryOnQuit(bool value);
    void setPasteToLastInput(bool value);
    void setSpaceAfterSentenceEnd(bool value);
    void setAutoPaste(bool value);
    void setAutoSubmitEnabled(bool value);
    void setAutoSubmitAppNames(const QStringList &value);
    void setAutoSubmitSites(const QStringList &value);
    void setAutoSubmitWordLimits(const AutoEnterWordLimits &value);
    void setShowMediaBar(bool value);
    void setSuppressAccessibilityAlert(bool value);
    void setDismissRecentOnPaste(bool value);
    void setAgentCommandEnabled(bool value);
    void setAgentTriggerPhrase(const QString &value);
    void setAgentSpeakResponses(bool value);
    void setAgentVoiceIdentifier(const QString &value);
    void setAgentSpeechRate(double value);
    void setAgentTTSEngine(const QString &value);
    void setAgentKokoroVoice(const QString &value);
    void setAgentHandsFree(bool value);
    void setAgentASREngine(const QString &value);
    void setOrvelRoutingEnabled(bool value);
    void setOrvelProjectPath(const QString &value);
    void setOrvelActionThreshold(double value);
    void setOrvelPrefilterEnabled(bool value);
    void setDictationSoundsEnabled(bool value);
    void setOrvelActionsOnlyInCommandMode(bool value);
    void setSendToChatGPTEnabled(bool value);
    void setSendToClaudeEnabled(bool value);
    void setSendToClaudeCodeEnabled(bool value);

    // Writes all 32 settings to the database.
    void save();

    // agentTriggerPhrase trimmed, or "agent" when nothing is left.
    QString effectiveAgentTriggerPhrase() const;

    // ---- Application names ---------------------------------------------------
    // The name trimmed; nothing when absent, empty or "unknown" in any letter case.
    static std::optional<QString> usableAppName(const std::optional<QString> &name);
    // The usable name folded case- and diacritic-insensitively, lower-cased.
    static std::optional<QString> foldedAppKey(const std::optional<QString> &name);
    static QString foldedKey(const QString &usableName);
    // Usable names, first written form of each folded key, in order.
    static QStringList normalizedAppNames(const QStringList &names);

    // ---- Auto Enter ----------------------------------------------------------
    static bool containsApp(const std::optional<QString> &appName, const QStringList &names);
    bool shouldAutoSubmit(const std::optional<QString> &appName, const std::optional<QString> &url) const;
    // "site:<host>" when the page's host is listed, else "app:<folded name>", else nothing.
    std::optional<QString> autoEnterLimitKey(const std::optional<QString> &appName,
                                             const std::optional<QString> &url) const;
    AutoEnterDecision autoEnterDecision(const QString &text, const std::optional<QString> &appName,
                                        const std::optional<QString> &url) const;
    std::optional<AutoEnterWordLimit> wordLimit(const std::optional<QString> &key) const;
    void setAutoSubmitForSiteOf(bool on, const std::optional<QString> &url);
    void setAutoSubmitForApp(bool on, const std::optional<QString> &appName);
    static QList<AutoSubmitAppOption> autoSubmitAppOptions(const QList<ClipboardItem> &items,
                                                           const QStringList &enabledApps);
    // Maximal runs of non-white-space characters.
    static qint64 wordCount(const QString &text);

    static inline const QString kSiteKeyPrefix = QStringLiteral("site:");
    static inline const QString kAppKeyPrefix = QStringLiteral("app:");

Q_SIGNALS:
    // Emitted before any property changes.
    void settingsWillChange();
    void clipboardHistoryEnabledChanged(bool value);
    void hotkeyChanged(const KeyChord &value);
    void maxHistoryItemsChanged(qint64 value);
    void clearHistoryOnQuitChanged(bool value);
    void pasteToLastInputChanged(bool value);
    void spaceAfterSentenceEndChanged(bool value);
    void autoPasteChanged(bool value);
    void autoSubmitEnabledChanged(bool value);
    void autoSubmitAppNamesChanged(const QStringList &value);
    void autoSubmitSitesChanged(const QStringList &value);
    void autoSubmitWordLimitsChanged(const AutoEnterWordLimits &value);
    void showMediaBarChanged(bool value);
    void suppressAccessibilityAlertChanged(bool value);
    void dismissRecentOnPasteChanged(bool value);
    void agentCommandEnabledChanged(bool value);
    void agentTriggerPhraseChanged(const QString &value);
    void agentSpeakResponsesChanged(bool value);
    void agentVoiceIdentifierChanged(const QString &value);
    void agentSpeechRateChanged(double value);
    void agentTTSEngineChanged(const QString &value);
    void agentKokoroVoiceChanged(const QString &value);
    void agentHandsFreeChanged(bool value);
    void agentASREngineChanged(const QString &value);
    void orvelRoutingEnabledChanged(bool value);
    void orvelProjectPathChanged(const QString &value);
    void orvelActionThresholdChanged(double value);
    void orvelPrefilterEnabledChanged(bool value);
    void dictationSoundsEnabledChanged(bool value);
    void orvelActionsOnlyInCommandModeChanged(bool value);
    void sendToChatGPTEnabledChanged(bool value);
    void sendToClaudeEnabledChanged(bool value);
    void sendToClaudeCodeEnabledChanged(bool value);

private:
    // Announces the coming change, stores the value, announces it, then writes every setting.
    template<typename T, typename Signal>
    void assign(T &field, const T &value, Signal changed)
    {
        Q_EMIT settingsWillChange();
        field = value;
        Q_EMIT(this->*changed)(value);
        save();
    }

    UserDefaults &m_defaults;
    // Each read from its key at construction.
    bool m_clipboardHistoryEnabled;
    KeyChord m_hotkey;
    qint64 m_maxHistoryItems;
    bool m_clearHistoryOnQuit;
    bool m_pasteToLastInput;
    bool m_spaceAfterSentenceEnd;
    bool m_autoPaste;
    bool m_autoSubmitEnabled;
    QStringList m_autoSubmitAppNames;
    QStringList m_autoSubmitSites;
    AutoEnterWordLimits m_autoSubmitWordLimits;
    bool m_showMediaBar;
    bool m_suppressAccessibilityAlert;
    bool m_dismissRecentOnPaste;
    bool m_agentCommandEnabled;
    QString m_agentTriggerPhrase;
    bool m_agentSpeakResponses;
    QString m_agentVoiceIdentifier;
    double m_agentSpeechRate;
    QString m_agentTTSEngine;
    QString m_agentKokoroVoice;
    bool m_agentHandsFree;
    QString m_agentASREngine;
    bool m_orvelRoutingEnabled;
    QString m_orvelProjectPath;
    double m_orvelActionThreshold;
    bool m_orvelPrefilterEnabled;
    bool m_dictationSoundsEnabled;
    bool m_orvelActionsOnlyInCommandMode;
    bool m_sendToChatGPTEnabled;
    bool m_sendToClaudeEnabled;
    bool m_sendToClaudeCodeEnabled;
};
