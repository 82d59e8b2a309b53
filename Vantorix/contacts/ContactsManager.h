#pragma once
// The address book behind the contacts page: its status, the contacts read
// into records (contacts/ContactRecords), the search, the upload of a new
// contact set and the call of a card.
//
// Every read (the status and, when authorized, the contacts) runs on a worker
// thread and publishes on this object's thread once, as a finished list. Reads
// are numbered: only the latest one publishes, so a read that was under way
// when access was taken back never fills the list again. A read that failed
// part way shows what it read but decides no upload, so a partial set is never
// sent as the whole one. Names and numbers never go to the log; a number
// appears as its last two digits.

#include "foundation/ContactInfo.h"
#include "platform/ContactsProvider.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <functional>
#include <optional>

class ContactUploads;
class UriLauncher;

class ContactsManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool hasPermission READ hasPermission NOTIFY hasPermissionChanged)
    Q_PROPERTY(bool isUploading READ isUploading NOTIFY isUploadingChanged)
public:
    using Status = ContactsProvider::AuthorizationStatus;
    struct Collaborators {
        ContactsProvider &provider; // the address book with the user's consent (ContactsAccess)
        ContactUploads &uploads;
        UriLauncher &launcher;
        // A signed-in session: e-mail, connected, a token (none: signed out).
        std::function<bool()> isAuthenticated;
    };

    // Reads the status (and the contacts when authorized) at once.
    explicit ContactsManager(Collaborators c, QObject *parent = nullptr);
    ~ContactsManager() override; // waits for a read under way

    QList<ContactInfo> contacts() const { return m_contacts; }
    bool isLoading() const { return m_loading; }
    bool hasPermission() const { return m_status == Status::Authorized; }
    bool isUploading() const { return m_uploading; }
    // Contacts with a number that the last upload could not send (too long, too many).
    qsizetype notSent() const { return m_notSent; }
    Status authorizationStatus() const { return m_status; }
    // Whether a status was read yet (before: NotDetermined, as published).
    bool statusKnown() const { return m_statusKnown; }

    // The status again, then the contacts, or an empty list without access.
    void refresh();
    // The consent when the status is not determined, then a read; nothing
    // without an address book.
    void requestPermission();
    // The contacts, when access was given.
    void fetchContacts();
    QList<ContactInfo> searchContacts(const QString &query) const;
    void uploadContactsIfNeeded();
    void uploadContacts();
    // Dials through the desktop's "tel:" handler; a number without a digit
    // forms no link and does nothing.
    void callPhoneNumber(const QString &phoneNumber);
    bool isAuthenticated() const;

Q_SIGNALS:
    void contactsChanged();
    void isLoadingChanged();
    void hasPermissionChanged();
    void isUploadingChanged();
    void authorizationStatusChanged();
    // After each read has published (tests and the page wait for it).
    void readFinished();
    // After an upload this object started has ended, whatever its outcome.
    void uploadFinished(bool succeeded);

private:
    enum class Ask { StatusOnly, Contacts, Consent };
    struct ReadResult {
        Status status = Status::NotDetermined;
        std::optional<ContactsProvider::FetchResult> fetched;
        QList<ContactInfo> records;
    };
    void startRead(Ask ask);
    void published(quint64 generation, const ReadResult &result);
    void setStatus(Status status);
    void setLoading(bool loading);
    void setUploading(bool uploading);
    void setContacts(QList<ContactInfo> contacts);

    Collaborators m_c;
    QList<ContactInfo> m_contacts;
    Status m_status = Status::NotDetermined;
    bool m_statusKnown = false;
    bool m_loading = false;
    bool m_uploading = false;
    qsizetype m_notSent = 0;
    quint64 m_generation = 0;
    QFuture<void> m_running;
};
