#pragma once
// Notices a click in another application as this application losing the
// activation (the popover takes the focus, so a click elsewhere moves it away);
// clicks in the application's own windows keep it active and do not count.

#include "shell/ShellRoles.h"

#include <QMetaObject>
#include <QObject>

class AppDeactivationMonitor : public QObject, public shellroles::OutsideClickMonitor {
    Q_OBJECT
public:
    explicit AppDeactivationMonitor(QObject *parent = nullptr);
    ~AppDeactivationMonitor() override;
    void start(std::function<void()> onClick) override;
    void stop() override;
    bool isRunning() const { return bool(m_connection); }

private:
    QMetaObject::Connection m_connection;
};
