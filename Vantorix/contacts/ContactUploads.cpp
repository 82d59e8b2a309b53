#include "contacts/ContactUploads.h"

#include "api/APIError.h"
#include "foundation/DetachedTask.h"
#include "foundation/VantorixSessionManager.h"

#include <QPointer>

ContactUploads::ContactUploads(VantorixSessionManager &session, QObject *parent) : QObject(parent), m_session(session)
{}

QList<ContactInfo> ContactUploads::sendable(const QList<ContactInfo> &contacts, qsizetype *leftOut)
{
    QList<ContactInfo> kept;
    qsizetype dropped = 0;
    for (const ContactInfo &c : contacts) {
        const QString number = c.phoneNumber.trimmed();
        if (number.isEmpty())
            continue;
        if (number.size() > kLongestNumber || c.firstName.size() > kLongestName || c.lastName.size() > kLongestName
            || c.organizationName.size() > kLongestName || kept.size() >= kMostContacts) {
            ++dropped;
            continue;
        }
        kept.append(c);
    }
    if (leftOut)
        *leftOut = dropped;
    return kept;
}

bool ContactUploads::isCurrent(const QList<ContactInfo> &contactsWithNumbers)
{
    qsizetype leftOut = 0;
    const QList<ContactInfo> kept = sendable(contactsWithNumbers, &leftOut);
    const bool current = m_session.isContactsUploadCurrent(VantorixSessionManager::contactsSignature(kept));
    if (current)
        setNotSynced(leftOut);
    return current;
}

void ContactUploads::setNotSynced(qsizetype count)
{
    if (m_notSynced == count)
        return;
    m_notSynced = count;
    Q_EMIT notSyncedChanged();
}

bool ContactUploads::upload(const QList<ContactInfo> &contacts, Done done)
{
    qsizetype leftOut = 0;
    const QList<ContactInfo> kept = sendable(contacts, &leftOut);
    const QString signature = VantorixSessionManager::contactsSignature(kept);
    auto found = m_waiting.find(signature);
    if (found != m_waiting.end()) {
        found->append(std::move(done));
        return false;
    }
    m_waiting.insert(signature, {std::move(done)});
    startDetached(run(signature, kept, leftOut), QStringLiteral("[ContactUploads] upload"));
    return true;
}

QCoro::Task<void> ContactUploads::run(QString signature, QList<ContactInfo> contacts, qsizetype leftOut)
{
    QPointer<ContactUploads> self(this);
    Outcome outcome;
    outcome.leftOut = leftOut;
    ++m_sent;
    try {
        auto task = m_session.syncContacts(std::move(contacts), false);
        const ContactSyncResponse response = co_await std::move(task);
        outcome.response = response;
    } catch (...) {
        outcome.error = describeError(std::current_exception());
    }
    if (!self)
        co_return;
    if (outcome.response)
        setNotSynced(leftOut);
    const QList<Done> waiting = m_waiting.take(signature);
    for (const Done &done : waiting)
        if (done)
            done(outcome);
}

#include "moc_ContactUploads.cpp"
