#pragma once
// Every role a view model takes, in one object whose answers a test sets.
// An answer left unset is the "not available" one (authorised microphone, no
// trust, no focused field, no router, engine or page, no stored session to end
// or move), without its log line.

#include "pipeline/DictationRoles.h"

#include <functional>

class FakeDictationRoles : public DictationPermissions,
                           public MicrophoneSetup,
                           public FocusedFieldReader,
                           public StartCue,
                           public DictionarySource,
                           public IntentRouting,
                           public OnDeviceRecognition,
                           public WebPageOpener,
                           public RecordingModes,
                           public ContactsSync,
                           public StoredSession {
public:
    std::function<bool()> microphone;
    std::function<bool()> accessibility;
    std::function<void()> prewarm;
    std::function<void()> permissionCheck;
    std::function<FocusSnapshot()> focus;
    // The fresh read at take start; none: the same as focus.
    std::function<QCoro::Task<FocusSnapshot>()> freshFocus;
    std::function<void()> startCue;
    QString userDictionary;
    std::function<bool()> routing;
    std::function<void()> routerWarmUp;
    std::function<bool()> engineReady;
    QString engineNotReadyReason; // what the user is told when it is not ready
    std::function<QCoro::Task<std::optional<QString>>(QString)> engine;
    std::function<QCoro::Task<TranscriptOutcome>(VoiceCommand, QString)> webPage;
    std::function<void()> contactsFetch;
    // The chat side of the recording modes; none: voice chat is not available.
    std::function<bool(const QString &file, const PendingNetworkRequest &request)> voiceChat;
    // What activateRecordingMode was handed: the text and the map.
    QList<std::pair<QString, QVariantMap>> recordingModeCalls;
    std::function<void(const QString &reason, bool clearDictionary)> sessionEnd;
    std::function<VantorixSessionManager::MigrationResult(UserDefaults &legacy, const std::optional<QString> &email)>
        migration;

    DictationRoles all() { return {this, this, this, this, this, this, this, this, this, this, this}; }

    bool microphoneAuthorized() override { return !microphone || microphone(); }
    bool accessibilityTrusted() override { return accessibility && accessibility(); }
    void prewarmAudioEngine() override { call(prewarm); }
    void checkPermissionAndSetup() override { call(permissionCheck); }
    FocusSnapshot focusSnapshot() override { return focus ? focus() : FocusSnapshot{}; }
    QCoro::Task<FocusSnapshot> readFocusSnapshot() override
    {
        if (!freshFocus)
            co_return focusSnapshot();
        co_return co_await freshFocus();
    }
    void playStartCue() override { call(startCue); }
    QString userDictionaryJSON() override { return userDictionary; }
    QList<DictionaryEntry> voiceCommandEntries() override { return {}; }
    void loadVoiceCommandsIfNeeded() override {}
    bool routingAvailable() override { return routing && routing(); }
    void warmUpIntentRouter() override { call(routerWarmUp); }
    void prewarmMenuActions() override {}
    bool isReady() override { return engineReady && engineReady(); }
    QString notReadyReason() override { return engineNotReadyReason; }
    bool engineStreams = false; // the engine takes the audio while it is recorded
    QStringList streamedTakes;
    QStringList endedStreams;
    QCoro::Task<std::optional<QString>> transcribe(QString file) override
    {
        if (!engine)
            co_return std::nullopt;
        co_return co_await engine(file);
    }
    std::function<void(const AudioBuffer &)> streamTake(const QString &file) override
    {
        if (!engineStreams)
            return {};
        streamedTakes << file;
        return [](const AudioBuffer &) {};
    }
    void endStream(const QString &file) override { endedStreams << file; }
    QCoro::Task<std::optional<TranscriptOutcome>> openWebPage(VoiceCommand command, QString context) override
    {
        if (!webPage)
            co_return std::nullopt;
        co_return co_await webPage(command, context);
    }
    bool uploadActiveRecording(const QString &, qint64) override { return false; }
    bool sendVoiceChatOverHTTP(const QString &file, const PendingNetworkRequest &request) override
    {
        return voiceChat && voiceChat(file, request);
    }
    void activateRecordingMode(const QString &text, const QVariantMap &data) override
    {
        recordingModeCalls.append({text, data});
    }
    void showActiveRecordingStopped() override {}
    void fetchContacts() override { call(contactsFetch); }
    void invalidateSession(const QString &reason, bool clearDictionary) override
    {
        if (sessionEnd)
            sessionEnd(reason, clearDictionary);
    }
    VantorixSessionManager::MigrationResult migrateSession(UserDefaults &legacy,
                                                           const std::optional<QString> &email) override
    {
        return migration ? migration(legacy, email) : VantorixSessionManager::MigrationResult{};
    }

private:
    static void call(const std::function<void()> &fn)
    {
        if (fn)
            fn();
    }
};
