#include "account/SessionVerifier.h"

#include "account/AccountSettings.h"

#include "api/APIError.h"
#include "foundation/FileLog.h"
#include "foundation/FoundationSettings.h"

#include "platform/UserDefaults.h"

#include <QPointer>

SessionVerifier::SessionVerifier(Hooks hooks, UserDefaults &defaults, QObject *parent)
    : QObject(parent), m_hooks(std::move(hooks)), m_defaults(defaults)
{}

QCoro::Task<SessionVerifier::Outcome> SessionVerifier::verifyExistingSession()
{
    const auto token = m_hooks.accessToken ? m_hooks.accessToken() : std::nullopt;
    if (!m_defaults.boolValue(foundationsettings::kIsConnectedToWebapp.name) || !token || token->isEmpty()) {
        verboseLog(QStringLiteral("[SessionVerifier] No existing connection to verify"));
        Q_EMIT verified(Outcome::NothingToVerify);
        co_return Outcome::NothingToVerify;
    }
    verboseLog(QStringLiteral("[SessionVerifier] Verifying existing vantorix session"));
    QPointer<SessionVerifier> self(this);
    const auto fetch = m_hooks.fetchUserProfile;
    std::optional<UserProfile> profile;
    bool refused = false;
    QString description;
    try {
        if (!fetch)
            throw APIError::networkError(QStringLiteral("The profile request is not available"));
        profile = co_await fetch();
    } catch (const APIError &error) {
        description = error.description();
        refused = (error.kind() == APIError::Kind::httpError
                   && (error.statusCode() == 401 || error.statusCode() == 403))
            || error.kind() == APIError::Kind::authenticationRequired;
    } catch (...) {
        description = describeError(std::current_exception());
    }
    if (!self)
        co_return Outcome::Inconclusive;
    Outcome outcome;
    if (profile) {
        self->applyVerifiedProfile(*profile);
        outcome = Outcome::Verified;
    } else if (refused) {
        verboseLog(
            QStringLiteral("[SessionVerifier] Existing vantorix session is no longer valid: %1").arg(description));
        self->dropInvalidSession();
        outcome = Outcome::Refused;
    } else {
        verboseLog(QStringLiteral(
                       "[SessionVerifier] ⚠️ Could not verify connection: %1. Assuming connection is still valid.")
                       .arg(description));
        self->keepStoredSession();
        outcome = Outcome::Inconclusive;
    }
    Q_EMIT self->verified(outcome);
    co_return outcome;
}

void SessionVerifier::applyVerifiedProfile(const UserProfile &profile)
{
    if (m_hooks.setUserEmail)
        m_hooks.setUserEmail(profile.email);
    if (m_hooks.updateWebSocketConnection)
        m_hooks.updateWebSocketConnection(false);
    verboseLog(QStringLiteral("[SessionVerifier] ✅ Auto-connected"));
}

void SessionVerifier::dropInvalidSession()
{
    if (m_hooks.invalidateStoredSession)
        m_hooks.invalidateStoredSession(QStringLiteral("Existing vantorix session is no longer valid"));
}

void SessionVerifier::keepStoredSession()
{
    const QString email = m_defaults.string(foundationsettings::kConnectedUserEmail.name).value_or(QString());
    if (email.isEmpty())
        return;
    if (m_hooks.setUserEmail)
        m_hooks.setUserEmail(email);
    if (m_hooks.updateWebSocketConnection)
        m_hooks.updateWebSocketConnection(false);
    verboseLog(QStringLiteral("[SessionVerifier] ✅ Restored connection state"));
}

#include "moc_SessionVerifier.cpp"
