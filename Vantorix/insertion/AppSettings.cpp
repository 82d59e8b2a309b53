#include "insertion/AppSettings.h"

#include "insertion/InsertionSettings.h"

#include "agent/core/AgentSettings.h"
#include "audio/AudioSettings.h"
#include "clipboard/core/ClipboardSettings.h"
#include "pipeline/PipelineSettings.h"
#include "screencontext/core/NormalizedHost.h"
#include "voicecommands/core/VoiceCommandsSettings.h"

#include "foundation/FileLog.h"
#include "platform/UserDefaults.h"

#include <QCollator>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <limits>

namespace {

// The stored value when it has the key's type; the key's fallback otherwise.
bool typedBool(const UserDefaults &d, const settings::Key<bool> &key)
{
    const QVariant v = d.object(key.name);
    return v.typeId() == QMetaType::Bool ? v.toBool() : key.fallback;
}

bool isIntegerType(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

qint64 typedInt(const UserDefaults &d, const settings::Key<qint64> &key)
{
    const QVariant v = d.object(key.name);
    return isIntegerType(v) ? v.toLongLong() : key.fallback;
}

// A stored integer outside the unsigned 32-bit range counts as absent.
quint32 typedUInt32(const UserDefaults &d, const settings::Key<qint64> &key)
{
    const quint32 fallback = quint32(key.fallback);
    const QVariant v = d.object(key.name);
    if (!isIntegerType(v))
        return fallback;
    const qint64 n = v.toLongLong();
    if (n < 0 || n > qint64(std::numeric_limits<quint32>::max()))
        return fallback;
    return quint32(n);
}

double typedDouble(const UserDefaults &d, const settings::Key<double> &key)
{
    const QVariant v = d.object(key.name);
    if (v.typeId() == QMetaType::Double || isIntegerType(v))
        return v.toDouble();
    return key.fallback;
}

QString typedString(const UserDefaults &d, const settings::Key<QString> &key)
{
    return d.string(key.name).value_or(key.fallback);
}

// The clipboard history's key: its text, else the older form (rewritten
// here, once), else the default. A key no longer stored as text is kept when
// it names no key of the table.
KeyChord loadedClipboardHotkey(UserDefaults &d)
{
    using namespace clipboardsettings;
    const KeyChord fallback = *KeyChord::fromText(kHotkey.fallback);
    if (!settings::contains(d, kHotkey)
        && (settings::contains(d, kLegacyHotkeyModifiers) || settings::contains(d, kLegacyHotkeyKeyCode))) {
        const auto legacy = KeyChord::fromLegacy(typedUInt32(d, kLegacyHotkeyModifiers),
                                                 typedUInt32(d, kLegacyHotkeyKeyCode), false);
        if (!legacy) {
            verboseLog(QStringLiteral("[AppSettings] The stored clipboard hot key names no key of this keyboard; "
                                      "kept as stored"));
            return fallback;
        }
        UserDefaults::Batch batch(d);
        settings::write(d, kHotkey, legacy->text());
        settings::remove(d, kLegacyHotkeyModifiers);
        settings::remove(d, kLegacyHotkeyKeyCode);
        verboseLog(QStringLiteral("[AppSettings] Stored clipboard hot key rewritten as \"%1\"").arg(legacy->text()));
        return *legacy;
    }
    const auto chord = KeyChord::fromText(typedString(d, kHotkey));
    return chord && chord->keysym != 0 ? *chord : fallback;
}

// The phrase trimmed, or the trigger key's fallback ("agent") when nothing is left.
QString usableTriggerPhrase(const QString &phrase)
{
    const QString trimmed = phrase.trimmed();
    return trimmed.isEmpty() ? agentsettings::kTriggerPhrase.fallback : trimmed;
}

AutoEnterWordLimits decodeWordLimits(const std::optional<QByteArray> &data)
{
    if (!data)
        return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(*data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    AutoEnterWordLimits limits;
    const QJsonObject object = doc.object();
    try {
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!it.value().isObject())
                return {};
            limits.insert(it.key(), AutoEnterWordLimit::fromJson(it.value().toObject()));
        }
    } catch (const std::exception &) {
        return {};
    }
    return limits;
}

void writeWordLimits(UserDefaults &d, const settings::Key<QByteArray> &key, const AutoEnterWordLimits &limits)
{
    QJsonObject object;
    for (auto it = limits.begin(); it != limits.end(); ++it)
        object.insert(it.key(), it.value().toJson());
    settings::write(d, key, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

AppSettings::AppSettings(UserDefaults &defaults, QObject *parent) : QObject(parent), m_defaults(defaults)
{
    using namespace agentsettings;
    using namespace clipboardsettings;
    using namespace insertionsettings;
    using namespace voicecommandssettings;
    const UserDefaults &d = m_defaults;
    m_clipboardHistoryEnabled = typedBool(d, kHistoryEnabled);
    m_hotkey = loadedClipboardHotkey(m_defaults);
    m_maxHistoryItems = typedInt(d, kMaxHistoryItems);
    m_clearHistoryOnQuit = typedBool(d, kClearHistoryOnQuit);
    m_pasteToLastInput = typedBool(d, kPasteToLastInput);
    m_spaceAfterSentenceEnd = typedBool(d, kSpaceAfterSentenceEnd);
    m_autoPaste = typedBool(d, kAutoPaste);
    m_autoSubmitEnabled = typedBool(d, kAutoSubmitEnabled);
    m_autoSubmitAppNames = normalizedAppNames(settings::read(d, kAutoSubmitAppNames));
    m_autoSubmitSites = settings::read(d, kAutoSubmitSites);
    m_autoSubmitWordLimits = decodeWordLimits(d.data(kAutoSubmitWordLimits.name));
    m_showMediaBar = typedBool(d, kShowMediaBar);
    m_suppressAccessibilityAlert = typedBool(d, kSuppressAccessibilityAlert);
    m_dismissRecentOnPaste = typedBool(d, kDismissRecentOnPaste);
    m_agentCommandEnabled = typedBool(d, kCommandEnabled);
    m_agentTriggerPhrase = usableTriggerPhrase(d.string(kTriggerPhrase.name).value_or(QString()));
    m_agentSpeakResponses = typedBool(d, kSpeakResponses);
    m_agentVoiceIdentifier = typedString(d, kVoiceIdentifier);
    m_agentSpeechRate = typedDouble(d, kSpeechRate);
    m_agentTTSEngine = typedString(d, kTTSEngine);
    m_agentKokoroVoice = typedString(d, kKokoroVoice);
    m_agentHandsFree = typedBool(d, kHandsFree);
    m_agentASREngine = typedString(d, kASREngine);
    m_orvelRoutingEnabled = typedBool(d, kOrvelRoutingEnabled);
    m_orvelProjectPath = typedString(d, kOrvelProjectPath);
    m_orvelActionThreshold = typedDouble(d, kOrvelActionThreshold);
    m_orvelPrefilterEnabled = typedBool(d, kOrvelPrefilterEnabled);
    m_dictationSoundsEnabled = typedBool(d, audiosettings::kDictationSoundsEnabled);
    m_orvelActionsOnlyInCommandMode = typedBool(d, kOrvelActionsOnlyInCommandMode);
    // These three read as a Bool whatever is stored (a string reads as false).
    m_sendToChatGPTEnabled = d.boolValue(pipelinesettings::kSendToChatGPTEnabled.name);
    m_sendToClaudeEnabled = d.boolValue(pipelinesettings::kSendToClaudeEnabled.name);
    m_sendToClaudeCodeEnabled = d.boolValue(pipelinesettings::kSendToClaudeCodeEnabled.name);
}

void AppSettings::save()
{
    using namespace agentsettings;
    using namespace clipboardsettings;
    using namespace insertionsettings;
    using namespace voicecommandssettings;
    using settings::write;
    UserDefaults &d = m_defaults;
    UserDefaults::Batch batch(d);
    write(d, kHistoryEnabled, m_clipboardHistoryEnabled);
    write(d, kHotkey, m_hotkey.text());
    write(d, kMaxHistoryItems, m_maxHistoryItems);
    write(d, kClearHistoryOnQuit, m_clearHistoryOnQuit);
    write(d, kPasteToLastInput, m_pasteToLastInput);
    write(d, kSpaceAfterSentenceEnd, m_spaceAfterSentenceEnd);
    write(d, kAutoPaste, m_autoPaste);
    write(d, kAutoSubmitEnabled, m_autoSubmitEnabled);
    write(d, kAutoSubmitAppNames, m_autoSubmitAppNames);
    write(d, kAutoSubmitSites, m_autoSubmitSites);
    writeWordLimits(d, kAutoSubmitWordLimits, m_autoSubmitWordLimits);
    write(d, kShowMediaBar, m_showMediaBar);
    write(d, kSuppressAccessibilityAlert, m_suppressAccessibilityAlert);
    write(d, kDismissRecentOnPaste, m_dismissRecentOnPaste);
    write(d, kCommandEnabled, m_agentCommandEnabled);
    write(d, kTriggerPhrase, m_agentTriggerPhrase);
    write(d, kSpeakResponses, m_agentSpeakResponses);
    write(d, kVoiceIdentifier, m_agentVoiceIdentifier);
    write(d, kSpeechRate, m_agentSpeechRate);
    write(d, kTTSEngine, m_agentTTSEngine);
    write(d, kKokoroVoice, m_agentKokoroVoice);
    write(d, kHandsFree, m_agentHandsFree);
    write(d, kASREngine, m_agentASREngine);
    write(d, kOrvelRoutingEnabled, m_orvelRoutingEnabled);
    write(d, kOrvelProjectPath, m_orvelProjectPath);
    write(d, kOrvelActionThreshold, m_orvelActionThreshold);
    write(d, kOrvelPrefilterEnabled, m_orvelPrefilterEnabled);
    write(d, audiosettings::kDictationSoundsEnabled, m_dictationSoundsEnabled);
    write(d, kOrvelActionsOnlyInCommandMode, m_orvelActionsOnlyInCommandMode);
    write(d, pipelinesettings::kSendToChatGPTEnabled, m_sendToChatGPTEnabled);
    write(d, pipelinesettings::kSendToClaudeEnabled, m_sendToClaudeEnabled);
    write(d, pipelinesettings::kSendToClaudeCodeEnabled, m_sendToClaudeCodeEnabled);
}

void AppSettings::setClipboardHistoryEnabled(bool value)
{
    assign(m_clipboardHistoryEnabled, value, &AppSettings::clipboardHistoryEnabledChanged);
}

void AppSettings::setHotkey(const KeyChord &value)
{
    assign(m_hotkey, value, &AppSettings::hotkeyChanged);
}

void AppSettings::setClearHistoryOnQuit(bool value)
{
    assign(m_clearHistoryOnQuit, value, &AppSettings::clearHistoryOnQuitChanged);
}

void AppSettings::setPasteToLastInput(bool value)
{
    assign(m_pasteToLastInput, value, &AppSettings::pasteToLastInputChanged);
}

void AppSettings::setSpaceAfterSentenceEnd(bool value)
{
    assign(m_spaceAfterSentenceEnd, value, &AppSettings::spaceAfterSentenceEndChanged);
}

void AppSettings::setAutoPaste(bool value)
{
    assign(m_autoPaste, value, &AppSettings::autoPasteChanged);
}

void AppSettings::setAutoSubmitEnabled(bool value)
{
    assign(m_autoSubmitEnabled, value, &AppSettings::autoSubmitEnabledChanged);
}

void AppSettings::setAutoSubmitSites(const QStringList &value)
{
    assign(m_autoSubmitSites, value, &AppSettings::autoSubmitSitesChanged);
}

void AppSettings::setAutoSubmitWordLimits(const AutoEnterWordLimits &value)
{
    assign(m_autoSubmitWordLimits, value, &AppSettings::autoSubmitWordLimitsChanged);
}

void AppSettings::setShowMediaBar(bool value)
{
    assign(m_showMediaBar, value, &AppSettings::showMediaBarChanged);
}

void AppSettings::setSuppressAccessibilityAlert(bool value)
{
    assign(m_suppressAccessibilityAlert, value, &AppSettings::suppressAccessibilityAlertChanged);
}

void AppSettings::setDismissRecentOnPaste(bool value)
{
    assign(m_dismissRecentOnPaste, value, &AppSettings::dismissRecentOnPasteChanged);
}

void AppSettings::setAgentCommandEnabled(bool value)
{
    assign(m_agentCommandEnabled, value, &AppSettings::agentCommandEnabledChanged);
}

void AppSettings::setAgentTriggerPhrase(const QString &value)
{
    assign(m_agentTriggerPhrase, value, &AppSettings::agentTriggerPhraseChanged);
}

void AppSettings::setAgentSpeakResponses(bool value)
{
    assign(m_agentSpeakResponses, value, &AppSettings::agentSpeakResponsesChanged);
}

void AppSettings::setAgentVoiceIdentifier(const QString &value)
{
    assign(m_agentVoiceIdentifier, value, &AppSettings::agentVoiceIdentifierChanged);
}

void AppSettings::setAgentSpeechRate(double value)
{
    assign(m_agentSpeechRate, value, &AppSettings::agentSpeechRateChanged);
}

void AppSettings::setAgentTTSEngine(const QString &value)
{
    assign(m_agentTTSEngine, value, &AppSettings::agentTTSEngineChanged);
}

void AppSettings::setAgentKokoroVoice(const QString &value)
{
    assign(m_agentKokoroVoice, value, &AppSettings::agentKokoroVoiceChanged);
}

void AppSettings::setAgentHandsFree(bool value)
{
    assign(m_agentHandsFree, value, &AppSettings::agentHandsFreeChanged);
}

void AppSettings::setAgentASREngine(const QString &value)
{
    assign(m_agentASREngine, value, &AppSettings::agentASREngineChanged);
}

void AppSettings::setOrvelRoutingEnabled(bool value)
{
    assign(m_orvelRoutingEnabled, value, &AppSettings::orvelRoutingEnabledChanged);
}

void AppSettings::setOrvelProjectPath(const QString &value)
{
    assign(m_orvelProjectPath, value, &AppSettings::orvelProjectPathChanged);
}

void AppSettings::setOrvelActionThreshold(double value)
{
    assign(m_orvelActionThreshold, value, &AppSettings::orvelActionThresholdChanged);
}

void AppSettings::setOrvelPrefilterEnabled(bool value)
{
    assign(m_orvelPrefilterEnabled, value, &AppSettings::orvelPrefilterEnabledChanged);
}

void AppSettings::setDictationSoundsEnabled(bool value)
{
    assign(m_dictationSoundsEnabled, value, &AppSettings::dictationSoundsEnabledChanged);
}

void AppSettings::setOrvelActionsOnlyInCommandMode(bool value)
{
    assign(m_orvelActionsOnlyInCommandMode, value, &AppSettings::orvelActionsOnlyInCommandModeChanged);
}

void AppSettings::setSendToChatGPTEnabled(bool value)
{
    assign(m_sendToChatGPTEnabled, value, &AppSettings::sendToChatGPTEnabledChanged);
}

void AppSettings::setSendToClaudeEnabled(bool value)
{
    assign(m_sendToClaudeEnabled, value, &AppSettings::sendToClaudeEnabledChanged);
}

void AppSettings::setSendToClaudeCodeEnabled(bool value)
{
    assign(m_sendToClaudeCodeEnabled, value, &AppSettings::sendToClaudeCodeEnabledChanged);
}

void AppSettings::setMaxHistoryItems(qint64 value)
{
    Q_EMIT settingsWillChange();
    m_maxHistoryItems = value;
    Q_EMIT maxHistoryItemsChanged(value);
    if (value < 10) {
        setMaxHistoryItems(10);
        return;
    }
    save();
}

void AppSettings::setAutoSubmitAppNames(const QStringList &value)
{
    Q_EMIT settingsWillChange();
    m_autoSubmitAppNames = value;
    Q_EMIT autoSubmitAppNamesChanged(value);
    const QStringList normalized = normalizedAppNames(m_autoSubmitAppNames);
    if (normalized == m_autoSubmitAppNames)
        save();
    else
        setAutoSubmitAppNames(normalized);
}

QString AppSettings::effectiveAgentTriggerPhrase() const
{
    return usableTriggerPhrase(m_agentTriggerPhrase);
}

// ---- Application names ---------------------------------------------------------

std::optional<QString> AppSettings::usableAppName(const std::optional<QString> &name)
{
    if (!name)
        return std::nullopt;
    const QString trimmed = name->trimmed();
    if (trimmed.isEmpty() || trimmed.compare(QLatin1String("unknown"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return trimmed;
}

QString AppSettings::foldedKey(const QString &usableName)
{
    const QString decomposed = usableName.toCaseFolded().normalized(QString::NormalizationForm_D);
    QString stripped;
    stripped.reserve(decomposed.size());
    for (const QChar ch : decomposed)
        if (ch.category() != QChar::Mark_NonSpacing)
            stripped.append(ch);
    return QLocale().toLower(stripped.normalized(QString::NormalizationForm_C));
}

std::optional<QString> AppSettings::foldedAppKey(const std::optional<QString> &name)
{
    const std::optional<QString> usable = usableAppName(name);
    if (!usable)
        return std::nullopt;
    return foldedKey(*usable);
}

QStringList AppSettings::normalizedAppNames(const QStringList &names)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString &name : names) {
        const std::optional<QString> usable = usableAppName(name);
        if (!usable)
            continue;
        const QString key = foldedKey(*usable);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        out.append(*usable);
    }
    return out;
}

// ---- Auto Enter ------------------------------------------------------------------

bool AppSettings::containsApp(const std::optional<QString> &appName, const QStringList &names)
{
    const std::optional<QString> key = foldedAppKey(appName);
    if (!key)
        return false;
    const QStringList normalized = normalizedAppNames(names);
    return std::any_of(normalized.begin(), normalized.end(), [&](const QString &n) { return foldedKey(n) == *key; });
}

bool AppSettings::shouldAutoSubmit(const std::optional<QString> &appName, const std::optional<QString> &url) const
{
    if (!m_autoSubmitEnabled)
        return false;
    if (containsApp(appName, m_autoSubmitAppNames))
        return true;
    const std::optional<QString> host = normalizedHost(url);
    return host && m_autoSubmitSites.contains(*host);
}

std::optional<QString> AppSettings::autoEnterLimitKey(const std::optional<QString> &appName,
                                                      const std::optional<QString> &url) const
{
    const std::optional<QString> host = normalizedHost(url);
    if (host && m_autoSubmitSites.contains(*host))
        return kSiteKeyPrefix + *host;
    if (const std::optional<QString> key = foldedAppKey(appName))
        return kAppKeyPrefix + *key;
    return std::nullopt;
}

AutoEnterDecision AppSettings::autoEnterDecision(const QString &text, const std::optional<QString> &appName,
                                                 const std::optional<QString> &url) const
{
    const bool enabled = shouldAutoSubmit(appName, url);
    const std::optional<AutoEnterWordLimit> limit = wordLimit(autoEnterLimitKey(appName, url));
    if (!enabled)
        return AutoEnterDecision::notEnabled();
    if (!limit)
        return AutoEnterDecision::submit();
    const qint64 count = wordCount(text);
    const bool within = limit->atLeast ? count >= limit->words : count <= limit->words;
    return within ? AutoEnterDecision::submit() : AutoEnterDecision::heldByWordLimit(count, *limit);
}

std::optional<AutoEnterWordLimit> AppSettings::wordLimit(const std::optional<QString> &key) const
{
    if (!key)
        return std::nullopt;
    const auto it = m_autoSubmitWordLimits.constFind(*key);
    if (it == m_autoSubmitWordLimits.constEnd())
        return std::nullopt;
    return *it;
}

void AppSettings::setAutoSubmitForSiteOf(bool on, const std::optional<QString> &url)
{
    const std::optional<QString> host = normalizedHost(url);
    if (!host)
        return;
    QStringList sites = m_autoSubmitSites;
    if (on) {
        if (sites.contains(*host))
            return;
        sites.append(*host);
    } else {
        sites.removeAll(*host);
    }
    setAutoSubmitSites(sites);
}

void AppSettings::setAutoSubmitForApp(bool on, const std::optional<QString> &appName)
{
    const std::optional<QString> usable = usableAppName(appName);
    if (!usable)
        return;
    const QString key = foldedKey(*usable);
    QStringList names = m_autoSubmitAppNames;
    if (on) {
        if (containsApp(usable, names))
            return;
        names.append(*usable);
    } else {
        names.removeIf([&](const QString &entry) {
            const std::optional<QString> entryKey = foldedAppKey(entry);
            return entryKey && *entryKey == key;
        });
    }
    setAutoSubmitAppNames(names);
}

QList<AutoSubmitAppOption> AppSettings::autoSubmitAppOptions(const QList<ClipboardItem> &items,
                                                             const QStringList &enabledApps)
{
    struct Entry {
        QString name;
        qint64 count = 0;
        bool enabled = false;
    };
    QHash<QString, Entry> table;
    for (const QString &name : normalizedAppNames(enabledApps))
        table.insert(foldedKey(name), Entry{name, 0, true});
    for (const ClipboardItem &item : items) {
        const std::optional<QString> usable = usableAppName(item.sourceApplication);
        if (!usable)
            continue;
        const QString key = foldedKey(*usable);
        auto it = table.find(key);
        if (it == table.end())
            table.insert(key, Entry{*usable, 1, false});
        else if (it->count == 0)
            *it = Entry{*usable, 1, it->enabled};
        else
            ++it->count;
    }

    QList<AutoSubmitAppOption> rows;
    rows.reserve(table.size());
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        rows.append(AutoSubmitAppOption{it.key(), it->name, it->count, it->enabled});
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(rows.begin(), rows.end(), [&](const AutoSubmitAppOption &a, const AutoSubmitAppOption &b) {
        if (a.usageCount != b.usageCount)
            return a.usageCount > b.usageCount;
        return collator.compare(a.appName, b.appName) < 0;
    });
    return rows;
}

qint64 AppSettings::wordCount(const QString &text)
{
    qint64 words = 0;
    bool inWord = false;
    for (const char32_t cp : text.toUcs4()) {
        const bool space = QChar::isSpace(cp);
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    return words;
}

#include "moc_AppSettings.cpp"
