#pragma once
// One token renewal in flight: the callers that wait for it await finished().

#include "api/SignInRecords.h"

#include <QObject>
#include <QString>
#include <optional>

class TokenRenewal : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Set before finished(): the new session, none when the renewal failed.
    std::optional<VantorixConnectSession> session;
    // A request was refused and waits on this renewal: its failure ends the session.
    bool endSessionOnFailure = false;
    QString failureReason;

Q_SIGNALS:
    void finished(bool renewed);
};
