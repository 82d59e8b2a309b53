#include "settings/core/AccountProfileStore.h"

#include "platform/UserDefaults.h"

namespace {

QUrl usablePhotoURL(const std::optional<QString> &text)
{
    if (!text || !text->startsWith(QLatin1String("https://")))
        return {};
    const QUrl url(*text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() ? url : QUrl();
}

void storeOrRemove(UserDefaults &d, const QString &key, const std::optional<QString> &value)
{
    if (value)
        d.setString(key, *value);
    else
        d.remove(key);
}

} // namespace

AccountProfileStore::AccountProfileStore(UserDefaults &defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults)
{
    m_firstName = defaults.string(kFirstNameKey);
    m_lastName = defaults.string(kLastNameKey);
    m_photoURL = usablePhotoURL(defaults.string(kPhotoURLKey));
}

void AccountProfileStore::update(const std::optional<QString> &firstName, const std::optional<QString> &lastName,
                                 const std::optional<QString> &photoURL)
{
    m_firstName = firstName;
    m_lastName = lastName;
    Q_EMIT namesChanged();

    const QUrl url = usablePhotoURL(photoURL);
    {
        UserDefaults::Batch batch(m_defaults);
        storeOrRemove(m_defaults, kFirstNameKey, firstName);
        storeOrRemove(m_defaults, kLastNameKey, lastName);
        storeOrRemove(m_defaults, kPhotoURLKey, url.isEmpty() ? std::nullopt : std::optional<QString>(*photoURL));
    }
    if (url != m_photoURL) {
        m_photoURL = url;
        Q_EMIT photoURLChanged(url);
    }
}

#include "moc_AccountProfileStore.cpp"
