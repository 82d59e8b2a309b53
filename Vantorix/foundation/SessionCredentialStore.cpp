#include "foundation/SessionCredentialStore.h"

#include "foundation/FileLog.h"
#include "foundation/FoundationSettings.h"

#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"

#include <QStringDecoder>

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

std::optional<QString> SessionCredentialStore::loadAccessToken() const
{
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
    if (updated == SecretStore::Status::Ok)
        return true;
    if (updated == SecretStore::Status::NotFound) {
        const SecretStore::Status added = store.add(kService, kAccount, bytes);
        if (added == SecretStore::Status::Ok)
            return true;
        verboseLog(QStringLiteral("[SessionCredentialStore] Failed to save access token to Keychain: %1")
                       .arg(SecretStore::statusCode(added)));
        return false;
    }
    verboseLog(QStringLiteral("[SessionCredentialStore] Failed to update access token in Keychain: %1")
                   .arg(SecretStore::statusCode(updated)));
    return false;
}

void SessionCredentialStore::deleteAccessToken() const
{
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

QString localNodeBaseURL(const UserDefaults &settings)
{
    return settings::read(settings, foundationsettings::kLocalNodeURL);
}

QString apiBaseURL(const UserDefaults &settings)
{
    QString base = settings.boolValue(foundationsettings::kUseLocalServer.name) ? localNodeBaseURL(settings)
                                                                                : hostedAPIOrigin();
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
