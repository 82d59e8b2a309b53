#pragma once
// Whether the clipboard feature's projects hub is available: the computer is
// connected to the user's account and a token is stored.

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class UserDefaults;

class ProjectsStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isAvailable READ isAvailable NOTIFY availabilityChanged)
public:
    // The settings hold "is_connected_to_webapp"; accessToken reads the stored
    // token. Both are asked at each updateAvailability().
    ProjectsStore(std::function<UserDefaults &()> settings, std::function<std::optional<QString>()> accessToken,
                  QObject *parent = nullptr);

    bool isAvailable() const { return m_available; }

    // Re-reads "is_connected_to_webapp" and the stored token. Main thread.
    void updateAvailability();

Q_SIGNALS:
    void availabilityChanged(bool available);

private:
    std::function<UserDefaults &()> m_settings;
    std::function<std::optional<QString>()> m_accessToken;
    bool m_available = false;
};
