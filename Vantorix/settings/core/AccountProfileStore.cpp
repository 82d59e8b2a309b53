#include "settings/core/AccountProfileStore.h"

#include "settings/core/SettingsPagesSettings.h"

#include "platform/UserDefaults.h"

namespace {

QUrl usablePhotoURL(const std::optional<QString> &text)
{
    if (!text || !text->startsWith(QLatin1String("https://")))
        return {};
    const QUrl url(*text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() ? url : QUrl();
}

void storeOrRemove(UserDefaults &d, const settings::Key<QString> &key, const std::optional<QString> &value)
{
    if (value)
        settings::write(d, key, *value);
    else
        settings::remove(d, key);
}

} // namespace

AccountProfileStore::AccountProfileStore(UserDefaults &defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults)
{
    using namespace settingspagessettings;
    m_firstName = defaults.string(kProfileFirstName.name);
    m_lastName = defaults.string(kProfileLastName.name);
    m_photoURL = usablePhotoURL(defaults.string(kProfilePhotoURL.name));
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
        using namespace settingspagessettings;
        storeOrRemove(m_defaults, kProfileFirstName, firstName);
        storeOrRemove(m_defaults, kProfileLastName, lastName);
        storeOrRemove(m_defaults, kProfilePhotoURL, url.isEmpty() ? std::nullopt : std::optional<QString>(*photoURL));
    }
    if (url != m_photoURL) {
        m_photoURL = url;
        Q_EMIT photoURLChanged(url);
    }
}

#include "moc_AccountProfileStore.cpp"
