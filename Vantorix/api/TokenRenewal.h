#pragma once
// One token renewal in flight: the callers that wait for it await finished().

#include <QObject>

class TokenRenewal : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void finished(bool renewed);
};
