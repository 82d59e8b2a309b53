#pragma once
// What identifies this installation and its signed-in user outside the secret
// store: the device identifier, the session keys of the user defaults, their
// clearing when a session ends, the migration of older installations' state,
// and the contacts sync bookkeeping.
//
// Stateless functions over UserDefaults and SessionCredentialStore, callable
// from any thread. invalidateSession() posts "VantorixSessionInvalidated"
// (user info {"reason": …}) on the main thread after it has returned.

#include "foundation/ContactInfo.h"
#include "foundation/ContactSyncResponse.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include <QCoroTask>

class UserDefaults;

class VantorixSessionManager {
public:
    static inline const QString kSessionInvalidatedNotification = QStringLiteral("VantorixSessionInvalidated");

    // ---- Device identifier -------------------------------------------------
    // "vantorix_" + UUID; created or migrated on first use, then stable.
    static QString deviceID();
    // A new "vantorix_" + random UUID, stored and synchronised.
    static QString regenerateDeviceID();
    static std::optional<QString> platformUUID();
    static QString makeDeviceID();

    // ---- Session keys ------------------------------------------------------
    static QStringList legacyDefaultsSuiteNames();
    // The keys cleared together when a session ends.
    static QStringList sessionKeys();
    static void clearLegacyAccessTokens();
    // Removes the session keys (and the contacts upload record) from one
    // database, then schedules the projects-store re-check on the main thread.
    static void clearSessionKeys(UserDefaults &defaults);
    static void clearStoredSession(bool clearDictionary);
    static void invalidateSession(const QString &reason, bool clearDictionary);
    static void postSessionInvalidated(const QString &reason);
    static std::optional<QString> storedEmail(UserDefaults &defaults);

    struct MigrationResult {
        std::optional<QString> email;
        bool movedToken = false;
    };
    static MigrationResult migrateSession(UserDefaults &legacy, const std::optional<QString> &fallbackEmail);

    // ---- Contacts sync -----------------------------------------------------
    using ContactsUploader = std::function<QCoro::Task<ContactSyncResponse>(QList<ContactInfo>)>;
    // Installed by the application's wiring (the API client's upload).
    static void setContactsUploader(ContactsUploader uploader);

    static QList<ContactInfo> contactsWithPhoneNumbers(const QList<ContactInfo> &contacts);
    static QString contactsSignature(const QList<ContactInfo> &contacts);
    static bool isContactsUploadCurrent(const QString &signature);
    static void markContactsUploaded(const QString &signature);
    // Uploads the contacts that have a phone number unless the same set was
    // uploaded successfully before (or force). Throws what the upload throws.
    static QCoro::Task<ContactSyncResponse> syncContacts(QList<ContactInfo> contacts, bool force);

    // ---- Projects availability hook ----------------------------------------
    // Set by the wiring to the clipboard feature's ProjectsStore::updateAvailability().
    static void setProjectsAvailabilityRefresher(std::function<void()> refresher);
};

// Runs the projects-store re-check on the main thread, later; never awaited.
void refreshProjectsAvailabilityOnMainActor();
