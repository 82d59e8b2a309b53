#pragma once
// The signed-in user's names and photo address as the settings pages show them,
// stored under settings/core/SettingsPagesSettings.h's profile keys.

#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

class UserDefaults;

class AccountProfileStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString firstName READ firstName NOTIFY namesChanged)
    Q_PROPERTY(QString lastName READ lastName NOTIFY namesChanged)
    Q_PROPERTY(QUrl photoURL READ photoURL NOTIFY photoURLChanged)
public:
    // Starts from what `defaults` holds; `defaults` must outlive the store.
    explicit AccountProfileStore(UserDefaults &defaults, QObject *parent = nullptr);

    QString firstName() const { return m_firstName.value_or(QString()); }
    QString lastName() const { return m_lastName.value_or(QString()); }
    // Empty when there is no usable photo address.
    QUrl photoURL() const { return m_photoURL; }

    // Publishes and stores the names (an absent name removes its key); keeps the
    // photo address only when it is a valid "https://" URL. Main thread.
    void update(const std::optional<QString> &firstName, const std::optional<QString> &lastName,
                const std::optional<QString> &photoURL);

Q_SIGNALS:
    void namesChanged();
    // The shown photo follows: a new address renews it, an empty one clears it.
    void photoURLChanged(const QUrl &url);

private:
    UserDefaults &m_defaults;
    std::optional<QString> m_firstName;
    std::optional<QString> m_lastName;
    QUrl m_photoURL;
};
