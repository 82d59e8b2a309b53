#pragma once
// Whether the clipboard feature's projects hub is available: the computer is
// connected to the user's account and a token is stored.

#include <QObject>

class ProjectsStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isAvailable READ isAvailable NOTIFY availabilityChanged)
public:
    explicit ProjectsStore(QObject *parent = nullptr);
    static ProjectsStore &shared();

    bool isAvailable() const { return m_available; }

    // Re-reads "is_connected_to_webapp" and the stored token. Main thread.
    void updateAvailability();

Q_SIGNALS:
    void availabilityChanged(bool available);

private:
    bool m_available = false;
};
