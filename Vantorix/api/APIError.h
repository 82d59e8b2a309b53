#pragma once
// The error type of the REST client. The description of each case is the fixed
// sentence the user may see.

#include <QString>
#include <exception>

class APIError : public std::exception {
public:
    enum class Kind {
        httpError, // carries the HTTP status
        networkError, // carries the underlying error's description
        invalidURL,
        invalidResponse,
        decodingError,
        authenticationRequired,
    };

    static APIError httpError(int statusCode);
    // The underlying error as domain, code and description (the chat stream
    // reports the service's own error text as domain "SSE", code -1).
    static APIError networkError(const QString &underlyingDescription, const QString &domain = {}, int code = 0);
    static APIError invalidURL() { return APIError(Kind::invalidURL); }
    static APIError invalidResponse() { return APIError(Kind::invalidResponse); }
    static APIError decodingError() { return APIError(Kind::decodingError); }
    static APIError authenticationRequired() { return APIError(Kind::authenticationRequired); }

    Kind kind() const { return m_kind; }
    int statusCode() const { return m_status; } // httpError only
    QString underlyingDomain() const { return m_domain; } // networkError only
    int underlyingCode() const { return m_code; } // networkError only
    QString underlyingDescription() const { return m_underlying; }

    // "HTTP error: 404", "Invalid URL", ...
    QString description() const;
    const char *what() const noexcept override { return m_what.constData(); }

    bool operator==(const APIError &o) const
    {
        return m_kind == o.m_kind && m_status == o.m_status && m_domain == o.m_domain && m_code == o.m_code
            && m_underlying == o.m_underlying;
    }

private:
    explicit APIError(Kind kind, int status = 0, QString domain = {}, int code = 0, QString underlying = {});

    Kind m_kind;
    int m_status = 0;
    QString m_domain;
    int m_code = 0;
    QString m_underlying;
    QByteArray m_what;
};

// The localised description of any error the client lets through (APIError,
// TransportError, json::DecodingError, AppSignInFailure ...).
QString describeError(const std::exception_ptr &error);

// What the user is told of such an error: an answer that could not be decoded
// is "The server's answer could not be read." (never the decoder's own words);
// anything else as describeError says.
QString describeErrorForUser(const std::exception_ptr &error);
inline const QString kUnreadableAnswerText = QStringLiteral("The server's answer could not be read.");
