#pragma once
// One caller waiting for a daemon's answer: resolved once, with the answer's
// object or with none.

#include <QJsonObject>
#include <QObject>

#include <QCoroTask>

#include <memory>
#include <optional>

class DaemonWaiter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isResolved() const { return m_resolved; }
    // The first call wins; later ones change nothing.
    void resolve(std::optional<QJsonObject> value);

    // The answer, at once when it is already there.
    static QCoro::Task<std::optional<QJsonObject>> wait(std::shared_ptr<DaemonWaiter> waiter);

Q_SIGNALS:
    void resolved();

private:
    bool m_resolved = false;
    std::optional<QJsonObject> m_value;
};
