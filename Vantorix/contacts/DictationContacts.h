#pragma once
// The dictation's own copy of the address book, beside the contacts page's:
// read when the permission check finds access (at start and after each
// sign-in), published in the view model's contacts, and uploaded when the
// service does not have the set yet. Also the call placed for a contact the
// user picks on the contacts page: a "call_phone_number" function call, a
// toast, and the number handed to the desktop's "tel:" handler.
//
// A read runs on a worker and publishes on this object's thread; a read that
// finds access taken back by the time it ends publishes nothing. A failed
// read empties the list and decides no upload. Names and numbers never go to
// the log; a number appears as its last two digits.

#include "pipeline/DictationRoles.h"

#include "foundation/ContactInfo.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <optional>

class ContactUploads;
class ContactsProvider;
class ContentViewModel;
class UriLauncher;

class DictationContacts : public QObject, public ContactsSync {
    Q_OBJECT
public:
    DictationContacts(ContactsProvider &provider, ContactUploads &uploads, UriLauncher &launcher,
                      QObject *parent = nullptr);
    ~DictationContacts() override; // waits for a read under way

    // The view model it reads and publishes in (made after this role).
    void attach(ContentViewModel &viewModel);

    // ContactsSync: reads, expands, sorts and publishes, then the upload decision.
    void fetchContacts() override;
    void uploadContactsIfNeeded();
    void uploadContacts();
    // The contacts page's pick: the function call, its toast, then the call.
    void selectContact(const ContactInfo &contact);
    // Dials the number; the toast says what the desktop's handler answered.
    void call(const QString &phoneNumber, const std::optional<QString> &name);

    static inline const QString kCallFunctionName = QStringLiteral("call_phone_number");

Q_SIGNALS:
    // After each read has published (or found access gone).
    void readFinished();
    // After a call's outcome was shown.
    void callFinished(bool launched);
    void uploadFinished(bool succeeded);

private:
    ContactsProvider &m_provider;
    ContactUploads &m_uploads;
    UriLauncher &m_launcher;
    QPointer<ContentViewModel> m_vm;
    quint64 m_generation = 0;
    QFuture<void> m_running;
};
