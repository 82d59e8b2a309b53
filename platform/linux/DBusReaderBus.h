#pragma once
// The sibling reader over the session bus: a watcher of its bus name, and its
// reader's property read asynchronously whenever it appears (nothing on the
// GUI thread waits for the bus).

#include "platform/ReaderBus.h"

class QDBusServiceWatcher;

class DBusReaderBus : public ReaderBus {
    Q_OBJECT
public:
    explicit DBusReaderBus(QObject *parent = nullptr);
    bool siblingRunning() const override { return m_running; }
    std::optional<bool> siblingReaderEnabled() const override { return m_enabled; }
    // Reads the sibling's state again (its preference may have changed).
    void refresh();

private:
    void readEnabled();

    QDBusServiceWatcher *m_watcher = nullptr;
    bool m_running = false;
    std::optional<bool> m_enabled;
};
