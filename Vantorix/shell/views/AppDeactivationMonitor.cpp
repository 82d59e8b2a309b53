#include "shell/views/AppDeactivationMonitor.h"

#include <QGuiApplication>

AppDeactivationMonitor::AppDeactivationMonitor(QObject *parent) : QObject(parent) {}

AppDeactivationMonitor::~AppDeactivationMonitor()
{
    stop();
}

void AppDeactivationMonitor::start(std::function<void()> onClick)
{
    // A second start replaces the first monitor instead of adding another.
    stop();
    m_connection = connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                           [onClick = std::move(onClick)](Qt::ApplicationState state) {
                               if (state != Qt::ApplicationActive && onClick)
                                   onClick();
                           });
}

void AppDeactivationMonitor::stop()
{
    if (m_connection)
        disconnect(m_connection);
    m_connection = {};
}

#include "moc_AppDeactivationMonitor.cpp"
