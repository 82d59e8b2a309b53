#include "api/APIError.h"

#include "api/AccountDeleteError.h"
#include "api/AppSignInFailure.h"
#include "api/TranscriptionDeleteError.h"
#include "api/TransportError.h"
#include "foundation/StrictJson.h"

APIError::APIError(Kind kind, int status, QString domain, int code, QString underlying)
    : m_kind(kind), m_status(status), m_domain(std::move(domain)), m_code(code), m_underlying(std::move(underlying))
{
    m_what = description().toUtf8();
}

APIError APIError::httpError(int statusCode)
{
    return APIError(Kind::httpError, statusCode);
}

APIError APIError::networkError(const QString &underlyingDescription, const QString &domain, int code)
{
    return APIError(Kind::networkError, 0, domain, code, underlyingDescription);
}

QString APIError::description() const
{
    switch (m_kind) {
    case Kind::httpError:
        return QStringLiteral("HTTP error: ") + QString::number(m_status);
    case Kind::networkError:
        return QStringLiteral("Network error: ") + m_underlying;
    case Kind::invalidURL:
        return QStringLiteral("Invalid URL");
    case Kind::invalidResponse:
        return QStringLiteral("Invalid response");
    case Kind::decodingError:
        return QStringLiteral("Failed to decode response");
    case Kind::authenticationRequired:
        return QStringLiteral("Authentication required. Please sign in to continue.");
    }
    return {};
}

QString describeError(const std::exception_ptr &error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const APIError &e) {
        return e.description();
    } catch (const TransportError &e) {
        return e.description();
    } catch (const json::DecodingError &e) {
        return e.message();
    } catch (const AppSignInFailure &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

QString describeErrorForUser(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const json::DecodingError &) {
        return kUnreadableAnswerText;
    } catch (const APIError &e) {
        if (e.kind() == APIError::Kind::decodingError)
            return kUnreadableAnswerText;
    } catch (...) {}
    return describeError(error);
}
