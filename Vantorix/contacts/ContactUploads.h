#pragma once
// The program's one way of uploading a contact set. The contacts page and the
// dictation keep their own copies of the address book, and both upload when
// they read a set the service has not had; an upload of a set that is already
// under way is joined (its answer goes to both) instead of being sent again.
// Sets are told apart by their signature (VantorixSessionManager).

#include "foundation/ContactInfo.h"
#include "foundation/ContactSyncResponse.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <functional>
#include <optional>

class VantorixSessionManager;

class ContactUploads : public QObject {
    Q_OBJECT
public:
    struct Outcome {
        std::optional<ContactSyncResponse> response; // none: failed
        QString error; // the failure's description
        qsizetype leftOut = 0; // contacts with a number that were not sent (see sendable)
    };
    // What one upload carries at most: a name or an organisation of more than
    // kLongestName characters, or a number of more than kLongestNumber, is no
    // contact anyone dictates to, and past kMostContacts the rest stay here.
    static constexpr qsizetype kMostContacts = 50000;
    static constexpr qsizetype kLongestName = 256;
    static constexpr qsizetype kLongestNumber = 64;
    // The contacts with a phone number that an upload sends, in order; the count
    // of the others with a number goes to `leftOut`.
    static QList<ContactInfo> sendable(const QList<ContactInfo> &contacts, qsizetype *leftOut = nullptr);
    using Done = std::function<void(const Outcome &)>;

    // Its syncContacts(contacts, false) sends: it skips a set already
    // uploaded and stores the signature after a successful answer.
    explicit ContactUploads(VantorixSessionManager &session, QObject *parent = nullptr);

    // Whether the service has this set already (the stored signature). A set
    // found current counts its contacts left out as not synced.
    bool isCurrent(const QList<ContactInfo> &contactsWithNumbers);

    // Uploads the contacts with a phone number; `done` runs on this object's
    // thread once the answer is in (for a joined upload, with the first one's).
    // Returns false when the set joined an upload under way.
    bool upload(const QList<ContactInfo> &contacts, Done done);
    bool isUploading(const QString &signature) const { return m_waiting.contains(signature); }
    // Syncs started so far (a joined upload starts none).
    int syncsStarted() const { return m_sent; }
    // The contacts with a number of the last set synced (or found current)
    // that the service did not get: a name or number too long, or too many.
    qsizetype notSynced() const { return m_notSynced; }

Q_SIGNALS:
    void notSyncedChanged();

private:
    QCoro::Task<void> run(QString signature, QList<ContactInfo> contacts, qsizetype leftOut);

    VantorixSessionManager &m_session;
    void setNotSynced(qsizetype count);

    QHash<QString, QList<Done>> m_waiting;
    int m_sent = 0;
    qsizetype m_notSynced = 0;
};
