#pragma once
// What a take needs of other subsystems, as small roles the view model
// receives in its constructor (ContentViewModel::Services::roles). A role left
// empty there is not available: the view model uses its "not available" form
// (UnavailableRoles.h), which says so once in the log and answers as if the
// step did not exist, and unwiredRoles() lists it.

#include "pipeline/DictionaryPayload.h"
#include "pipeline/FocusSnapshot.h"
#include "pipeline/PendingRequest.h"
#include "pipeline/TranscriptOutcome.h"

#include "foundation/VantorixSessionManager.h"
#include "foundation/VoiceCommand.h"

#include "platform/audio/AudioInput.h"

#include <QCoroTask>

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <QVariantMap>
#include <optional>

class UserDefaults;

// The microphone and Accessibility permissions, as the account sees them.
class DictationPermissions {
public:
    virtual ~DictationPermissions() = default;
    virtual bool microphoneAuthorized() = 0;
    virtual bool accessibilityTrusted() = 0;
    // False only while the first read of accessibilityTrusted() is under way.
    virtual bool accessibilityAnswered() { return true; }
};

// The audio engine's preparation between takes and its permission check.
class MicrophoneSetup {
public:
    virtual ~MicrophoneSetup() = default;
    virtual void prewarmAudioEngine() = 0;
    // The take start found the microphone not authorised.
    virtual void checkPermissionAndSetup() = 0;
};

// The insertion side's look at the focused field when a take starts.
class FocusedFieldReader {
public:
    virtual ~FocusedFieldReader() = default;
    // The last reading of the focus (at most one tick old), for what the
    // take decides at once.
    virtual FocusSnapshot focusSnapshot() = 0;
    // The focused field read afresh (it may have changed since the last
    // tick); the take's start message waits for it.
    virtual QCoro::Task<FocusSnapshot> readFocusSnapshot() { co_return focusSnapshot(); }
};

// The sound that says a take has started.
class StartCue {
public:
    virtual ~StartCue() = default;
    virtual void playStartCue() = 0;
};

// What the take's dictionary is made of: the user's own words and the
// phrases of the voice shortcuts.
class DictionarySource {
public:
    virtual ~DictionarySource() = default;
    // The user's dictionary as the JSON text the desktop window saves.
    virtual QString userDictionaryJSON() = 0;
    virtual QList<DictionaryEntry> voiceCommandEntries() = 0;
    // Fetches the voice shortcuts when they are not loaded yet (take start).
    virtual void loadVoiceCommandsIfNeeded() = 0;
};

// The intent router that may take a spoken request instead of insertion.
class IntentRouting {
public:
    virtual ~IntentRouting() = default;
    virtual bool routingAvailable() = 0;
    virtual void warmUpIntentRouter() = 0;
    virtual void prewarmMenuActions() = 0;
};

// The on-device engine of an HTTP take.
class OnDeviceRecognition {
public:
    virtual ~OnDeviceRecognition() = default;
    virtual bool isReady() = 0;
    // What the user is told, once, when the chosen engine is not ready and a
    // take goes to the service instead.
    virtual QString notReadyReason() { return {}; }
    // The recognised text; none: the engine failed and the service transcribes.
    virtual QCoro::Task<std::optional<QString>> transcribe(QString file) = 0;
    // An engine that decodes while the take is recorded gets its audio from
    // the returned hand-off (called on the capture thread); empty: it reads
    // the finished file only. transcribe() of the same file ends the stream.
    virtual std::function<void(const AudioBuffer &)> streamTake(const QString &file)
    {
        Q_UNUSED(file);
        return {};
    }
    // The take's text will not be asked for (cancelled, sent elsewhere).
    virtual void endStream(const QString &file) { Q_UNUSED(file); }
};

// The voice shortcut that opens a web page with the typed context.
class WebPageOpener {
public:
    virtual ~WebPageOpener() = default;
    // What happened; none: no page can be opened here.
    virtual QCoro::Task<std::optional<TranscriptOutcome>> openWebPage(VoiceCommand command, QString context) = 0;
};

// The take modes owned elsewhere: an active recording's upload, voice chat
// over HTTP, and the recording mode a chat answer switches on.
class RecordingModes {
public:
    virtual ~RecordingModes() = default;
    // False: not available, the take ends with its reason shown.
    virtual bool uploadActiveRecording(const QString &file, qint64 size) = 0;
    virtual bool sendVoiceChatOverHTTP(const QString &file, const PendingNetworkRequest &request) = 0;
    virtual void activateRecordingMode(const QString &text, const QVariantMap &data) = 0;
    virtual void showActiveRecordingStopped() = 0;
};

// The address book's upload once its permission is granted.
class ContactsSync {
public:
    virtual ~ContactsSync() = default;
    virtual void fetchContacts() = 0;
};

// The stored session beyond the view model: its end (the token and the
// session keys go, the program is told) and the move of an account kept by an
// earlier version into place.
class StoredSession {
public:
    virtual ~StoredSession() = default;
    virtual void invalidateSession(const QString &reason, bool clearDictionary) = 0;
    virtual VantorixSessionManager::MigrationResult migrateSession(UserDefaults &legacy,
                                                                   const std::optional<QString> &fallbackEmail) = 0;
};

// The roles of one view model; none: not available.
struct DictationRoles {
    DictationPermissions *permissions = nullptr;
    MicrophoneSetup *microphoneSetup = nullptr;
    FocusedFieldReader *focusedField = nullptr;
    StartCue *startCue = nullptr;
    DictionarySource *dictionary = nullptr;
    IntentRouting *intentRouting = nullptr;
    OnDeviceRecognition *onDeviceRecognition = nullptr;
    WebPageOpener *webPages = nullptr;
    RecordingModes *recordingModes = nullptr;
    ContactsSync *contactsSync = nullptr;
    StoredSession *storedSession = nullptr;

    // The names of the roles left empty.
    QStringList unwiredNames() const;
};
