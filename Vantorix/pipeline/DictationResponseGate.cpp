#include "pipeline/DictationResponseGate.h"

void DictationResponseGate::registerRequest(const QUuid &id, const QString &responder)
{
    m_requests.insert(id, QSet<QString>{responder});
}

bool DictationResponseGate::addSecondAttempt(const QUuid &id, const QString &responder)
{
    auto it = m_requests.find(id);
    if (it == m_requests.end() || it->size() != 1 || it->contains(responder))
        return false;
    it->insert(responder);
    return true;
}

void DictationResponseGate::replaceAttempts(const QUuid &id, const QString &responder)
{
    auto it = m_requests.find(id);
    if (it != m_requests.end())
        *it = QSet<QString>{responder};
}

bool DictationResponseGate::isAttemptActive(const std::optional<QUuid> &id, const QString &responder) const
{
    if (!id)
        return false;
    auto it = m_requests.constFind(*id);
    return it != m_requests.constEnd() && it->contains(responder);
}

bool DictationResponseGate::dropAttempt(const QUuid &id, const QString &responder)
{
    auto it = m_requests.find(id);
    if (it == m_requests.end() || it->size() < 2 || !it->contains(responder))
        return false;
    it->remove(responder);
    return true;
}

void DictationResponseGate::remove(const QUuid &id)
{
    m_requests.remove(id);
}
