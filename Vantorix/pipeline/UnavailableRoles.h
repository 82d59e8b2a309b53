#pragma once
// The "not available" form of each role of DictationRoles: it says once in
// the log that the step is missing and answers as if the step did not exist
// (the microphone counts as authorised, nothing is trusted, no field is
// focused, the dictionary is empty, no router, engine or page opener is
// there, and a take that needs a missing mode ends with its reason shown).

#include "pipeline/DictationRoles.h"

// Logs "[ContentViewModel] <what>: not available" the first time only.
class NotAvailableNote {
public:
    explicit NotAvailableNote(const char *what) : m_what(what) {}
    void note();

private:
    const char *m_what;
    bool m_noted = false;
};

class UnavailablePermissions : public DictationPermissions {
public:
    bool microphoneAuthorized() override
    {
        m_note.note();
        return true;
    }
    bool accessibilityTrusted() override
    {
        m_note.note();
        return false;
    }

private:
    NotAvailableNote m_note{"permissions"};
};

class UnavailableMicrophoneSetup : public MicrophoneSetup {
public:
    void prewarmAudioEngine() override { m_note.note(); }
    void checkPermissionAndSetup() override { m_note.note(); }

private:
    NotAvailableNote m_note{"microphone setup"};
};

class UnavailableFocusedField : public FocusedFieldReader {
public:
    FocusSnapshot focusSnapshot() override
    {
        m_note.note();
        return {};
    }

private:
    NotAvailableNote m_note{"focused field"};
};

class UnavailableStartCue : public StartCue {
public:
    void playStartCue() override { m_note.note(); }

private:
    NotAvailableNote m_note{"start cue"};
};

class UnavailableDictionary : public DictionarySource {
public:
    QString userDictionaryJSON() override
    {
        m_note.note();
        return {};
    }
    QList<DictionaryEntry> voiceCommandEntries() override
    {
        m_note.note();
        return {};
    }
    void loadVoiceCommandsIfNeeded() override { m_note.note(); }

private:
    NotAvailableNote m_note{"dictionary"};
};

class UnavailableIntentRouting : public IntentRouting {
public:
    bool routingAvailable() override
    {
        m_note.note();
        return false;
    }
    void warmUpIntentRouter() override { m_note.note(); }
    void prewarmMenuActions() override { m_note.note(); }

private:
    NotAvailableNote m_note{"intent routing"};
};

class UnavailableOnDeviceRecognition : public OnDeviceRecognition {
public:
    bool isReady() override
    {
        m_note.note();
        return false;
    }
    QCoro::Task<std::optional<QString>> transcribe(QString) override
    {
        m_note.note();
        co_return std::nullopt;
    }

private:
    NotAvailableNote m_note{"on-device recognition"};
};

class UnavailableWebPageOpener : public WebPageOpener {
public:
    QCoro::Task<std::optional<TranscriptOutcome>> openWebPage(VoiceCommand, QString) override
    {
        m_note.note();
        co_return std::nullopt;
    }

private:
    NotAvailableNote m_note{"web pages"};
};

class UnavailableRecordingModes : public RecordingModes {
public:
    bool uploadActiveRecording(const QString &, qint64) override
    {
        m_note.note();
        return false;
    }
    bool sendVoiceChatOverHTTP(const QString &, const PendingNetworkRequest &) override
    {
        m_note.note();
        return false;
    }
    void activateRecordingMode(const QString &, const QVariantMap &) override { m_note.note(); }
    void showActiveRecordingStopped() override { m_note.note(); }

private:
    NotAvailableNote m_note{"recording modes"};
};

class UnavailableContactsSync : public ContactsSync {
public:
    void fetchContacts() override { m_note.note(); }

private:
    NotAvailableNote m_note{"contacts sync"};
};

// Without it a sign-out forgets the session in this view model only, and an
// earlier version's account is not moved.
class UnavailableStoredSession : public StoredSession {
public:
    void invalidateSession(const QString &, bool) override { m_note.note(); }
    VantorixSessionManager::MigrationResult migrateSession(UserDefaults &, const std::optional<QString> &) override
    {
        m_note.note();
        return {};
    }

private:
    NotAvailableNote m_note{"stored session"};
};

// One "not available" form of every role, for the roles a view model was not given.
struct UnavailableRoles {
    UnavailablePermissions permissions;
    UnavailableMicrophoneSetup microphoneSetup;
    UnavailableFocusedField focusedField;
    UnavailableStartCue startCue;
    UnavailableDictionary dictionary;
    UnavailableIntentRouting intentRouting;
    UnavailableOnDeviceRecognition onDeviceRecognition;
    UnavailableWebPageOpener webPages;
    UnavailableRecordingModes recordingModes;
    UnavailableContactsSync contactsSync;
    UnavailableStoredSession storedSession;

    // The given roles, each empty one filled with its form above.
    DictationRoles fill(DictationRoles given);
};
