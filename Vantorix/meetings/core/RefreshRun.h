#pragma once
// One refresh of a list under way: callers that come meanwhile ask for one
// more pass and wait for finished().

#include <QObject>

class RefreshRun : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool again = false;

Q_SIGNALS:
    void finished();
};
