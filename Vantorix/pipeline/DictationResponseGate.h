#pragma once
// Which attempts of each pending take may still deliver its text. The first
// answer that counts finishes the take and removes its entry, so every later
// answer for it is dropped.

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

class DictationResponseGate {
public:
    // The id's attempts become exactly {responder}.
    void registerRequest(const QUuid &id, const QString &responder);
    // Adds a second attempt only when exactly one other attempt is open.
    bool addSecondAttempt(const QUuid &id, const QString &responder);
    // A registered id's attempts become exactly {responder}.
    void replaceAttempts(const QUuid &id, const QString &responder);
    bool isAttemptActive(const std::optional<QUuid> &id, const QString &responder) const;
    // Removes the responder only when another attempt stays open.
    bool dropAttempt(const QUuid &id, const QString &responder);
    void remove(const QUuid &id);
    void clear() { m_requests.clear(); }

    bool contains(const QUuid &id) const { return m_requests.contains(id); }
    QSet<QString> attempts(const QUuid &id) const { return m_requests.value(id); }
    bool isEmpty() const { return m_requests.isEmpty(); }

private:
    QHash<QUuid, QSet<QString>> m_requests;
};
