#pragma once
// What identifies this installation and its signed-in user outside the secret
// store: the device identifier, the session keys of the user defaults, their
// clearing when a session ends, the migration of older installations' state,
// and the contacts sync bookkeeping.
//
// An object over the collaborators it is given (the program's one instance is
// owned by AppServices in Vantorix/app/); it keeps no state of its own beyond
// them, so every call may come from any thread. invalidateSession() posts
// kSessionInvalidatedNotification ("VantorixSessionInvalidated", with the
// reason) on the main thread after it has returned.

#include "foundation/ContactInfo.h"
#include "foundation/ContactSyncResponse.h"

#include "platform/NotificationName.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include <QCoroTask>

class NotificationCenter;
class SessionCredentialStore;
class UserDefaults;

// What the end of a session tells its listeners.
struct SessionInvalidation {
    QString reason;
};

class QObject;

class VantorixSessionManager {
public:
    static inline const notifications::Name<SessionInvalidation> kSessionInvalidatedNotification{
        QStringLiteral("VantorixSessionInvalidated")};

    using ContactsUploader = std::function<QCoro::Task<ContactSyncResponse>(QList<ContactInfo>)>;

    struct Collaborators {
        // The settings suite (read at each use) that holds the device
        // identifier and the session keys.
        std::function<UserDefaults &()> settings;
        // The access token, deleted when a session ends and moved in from an
        // earlier version's settings.
        SessionCredentialStore &credentials;
        // The computer's hardware identity; none (or no answer): a random one.
        std::function<std::optional<QString>()> platformUUID;
        // Where the end of a session is told.
        NotificationCenter &notifications;
        // The service's contacts upload; none: not available, a sync throws.
        ContactsUploader uploadContacts;
        // The projects store's re-check after the session keys changed; none:
        // nothing to re-check.
        std::function<void()> refreshProjectsAvailability;
    };

    explicit VantorixSessionManager(Collaborators collaborators);
    ~VantorixSessionManager();

    VantorixSessionManager(const VantorixSessionManager &) = delete;
    VantorixSessionManager &operator=(const VantorixSessionManager &) = delete;

    // ---- Device identifier -------------------------------------------------
    // "vantorix_" + UUID; created or migrated on first use, then stable.
    QString deviceID() const;
    // A new "vantorix_" + random UUID, stored and synchronised.
    QString regenerateDeviceID() const;
    std::optional<QString> platformUUID() const;
    // "vantorix_" + the platform UUID, or + a random one without it.
    QString makeDeviceID() const;

    // ---- Session keys ------------------------------------------------------
    static QStringList legacyDefaultsSuiteNames();
    // The keys cleared together when a session ends.
    static QStringList sessionKeys();
    void clearLegacyAccessTokens() const;
    // Removes the session keys (and the contacts upload record) from one
    // database, then schedules the projects-store re-check on the main thread.
    void clearSessionKeys(UserDefaults &defaults) const;
    void clearStoredSession(bool clearDictionary) const;
    void invalidateSession(const QString &reason, bool clearDictionary) const;
    void postSessionInvalidated(const QString &reason) const;
    static std::optional<QString> storedEmail(UserDefaults &defaults);

    struct MigrationResult {
        std::optional<QString> email;
        bool movedToken = false;
    };
    MigrationResult migrateSession(UserDefaults &legacy, const std::optional<QString> &fallbackEmail) const;

    // ---- Contacts sync -----------------------------------------------------
    static QList<ContactInfo> contactsWithPhoneNumbers(const QList<ContactInfo> &contacts);
    static QString contactsSignature(const QList<ContactInfo> &contacts);
    bool isContactsUploadCurrent(const QString &signature) const;
    void markContactsUploaded(const QString &signature) const;
    // Uploads the contacts that have a phone number unless the same set was
    // uploaded successfully before (or force). Throws what the upload throws.
    QCoro::Task<ContactSyncResponse> syncContacts(QList<ContactInfo> contacts, bool force) const;

    // ---- Projects availability ---------------------------------------------
    // Runs the projects-store re-check on the main thread, later; never awaited.
    void refreshProjectsAvailabilityOnMainActor() const;

private:
    Collaborators m_c;
    // Receives the work handed to the main thread, so work still queued when
    // the manager goes is dropped with it instead of reaching its collaborators.
    std::unique_ptr<QObject> m_mainThread;
};
