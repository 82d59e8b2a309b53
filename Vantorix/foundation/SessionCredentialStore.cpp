#include "foundation/SessionCredentialStore.h"

#include "foundation/FileLog.h"
#include "foundation/FoundationSettings.h"

#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"

#include <QStringDecoder>
#include <QUrl>

#include <algorithm>

namespace {

const QString kLegacyKey = foundationsettings::kLegacyAccessToken.name;

// White space and line breaks removed from both ends.
QString trimmed(const QString &s)
{
    return s.trimmed();
}

} // namespace

SessionCredentialStore::SessionCredentialStore(std::function<SecretStore &()> secrets,
                                               std::function<UserDefaults &()> settings)
    : m_secrets(std::move(secrets)), m_settings(std::move(settings))
{}

std::optional<QString> SessionCredentialStore::readString(const QString &account) const
{
    const SecretStore::ReadResult r = m_secrets().read(kService, account);
    if (r.status != SecretStore::Status::Ok)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(r.value);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> SessionCredentialStore::unsavedToken() const
{
    const QMutexLocker lock(&m_unsaved->mutex);
    return m_unsaved->token;
}

void SessionCredentialStore::setUnsavedToken(std::optional<QString> token) const
{
    const QMutexLocker lock(&m_unsaved->mutex);
    m_unsaved->token = std::move(token);
}

std::optional<QString> SessionCredentialStore::loadAccessToken() const
{
    if (std::optional<QString> unsaved = unsavedToken())
        return unsaved;
    if (const std::optional<QString> stored = readString(kAccount)) {
        const QString token = trimmed(*stored);
        if (!token.isEmpty()) {
            if (token != *stored)
                saveAccessToken(token);
            return token;
        }
    }

    UserDefaults &defaults = m_settings();
    const QString legacy = trimmed(defaults.string(kLegacyKey).value_or(QString()));
    if (legacy.isEmpty())
        return std::nullopt;
    // The plain copy goes only once the secret store holds the token; otherwise
    // it stays, so a failing store never loses the session.
    if (saveAccessToken(legacy)) {
        defaults.remove(kLegacyKey);
        defaults.synchronize();
    }
    return legacy;
}

bool SessionCredentialStore::saveAccessToken(const QString &token) const
{
    const QString value = trimmed(token);
    if (value.isEmpty())
        return false;
    const QByteArray bytes = value.toUtf8();

    SecretStore &store = m_secrets();
    const SecretStore::Status updated = store.update(kService, kAccount, bytes);
    if (updated == SecretStore::Status::Ok) {
        setUnsavedToken(std::nullopt);
        return true;
    }
    if (updated == SecretStore::Status::NotFound) {
        const SecretStore::Status added = store.add(kService, kAccount, bytes);
        if (added == SecretStore::Status::Ok) {
            setUnsavedToken(std::nullopt);
            return true;
        }
        verboseLog(QStringLiteral("[SessionCredentialStore] Failed to save access token to Keychain: %1")
                       .arg(SecretStore::statusCode(added)));
        return false;
    }
    verboseLog(QStringLiteral("[SessionCredentialStore] Failed to update access token in Keychain: %1")
                   .arg(SecretStore::statusCode(updated)));
    return false;
}

void SessionCredentialStore::keepForThisRun(const QString &token) const
{
    const QString value = trimmed(token);
    if (!value.isEmpty())
        setUnsavedToken(value);
}

void SessionCredentialStore::deleteAccessToken() const
{
    setUnsavedToken(std::nullopt);
    const SecretStore::Status status = m_secrets().remove(kService, kAccount);
    if (status != SecretStore::Status::Ok && status != SecretStore::Status::NotFound)
        verboseLog(QStringLiteral("[SessionCredentialStore] Failed to clear access token from Keychain: %1")
                       .arg(SecretStore::statusCode(status)));
    m_settings().remove(kLegacyKey);
}

bool SessionCredentialStore::migrateAccessToken(UserDefaults &legacy) const
{
    const std::optional<QString> token = legacy.string(kLegacyKey);
    if (!token || token->isEmpty())
        return false;
    if (!saveAccessToken(*token))
        return false;
    legacy.remove(kLegacyKey);
    return true;
}

QString hostedAPIOrigin()
{
#ifdef VANTORIX_API_ORIGIN
    return QStringLiteral(VANTORIX_API_ORIGIN);
#else
    return QStringLiteral("https://api.vantorix.app");
#endif
}

bool hostedOriginAccepted(const QString &origin)
{
    const QUrl url(origin, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return false;
    if (!url.path().isEmpty() && url.path() != QLatin1String("/"))
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost") || host == QLatin1String("::1"))
        return true;
    // A dotted IPv4 address in 127.0.0.0/8.
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4 || parts.first() != QLatin1String("127"))
        return false;
    return std::all_of(parts.begin(), parts.end(), [](const QString &part) {
        bool number = false;
        const int value = part.toInt(&number);
        return number && value >= 0 && value <= 255
            && std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    });
}

QString hostedAPIOrigin(const UserDefaults &settings)
{
    QString origin = settings::read(settings, foundationsettings::kHostedAPIOrigin).trimmed();
    if (origin.isEmpty() || !hostedOriginAccepted(origin))
        return hostedAPIOrigin();
    if (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    return origin;
}

QString localNodeBaseURL(const UserDefaults &settings)
{
    return settings::read(settings, foundationsettings::kLocalNodeURL);
}

QString apiBaseURL(const UserDefaults &settings)
{
    QString base = settings.boolValue(foundationsettings::kUseLocalServer.name) ? localNodeBaseURL(settings)
                                                                                : hostedAPIOrigin(settings);
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QString localWebBaseURL(const UserDefaults &settings)
{
    QString base = settings.string(foundationsettings::kLocalWebURL.name).value_or(QString());
    if (base.isEmpty())
        base = settings.contains(foundationsettings::kLocalNodeURL.name) ? localNodeBaseURL(settings)
                                                                         : foundationsettings::kLocalWebURL.fallback;
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}
