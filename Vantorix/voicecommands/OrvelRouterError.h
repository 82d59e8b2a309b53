#pragma once
// The intent router's errors: an HTTP status, an answer that breaks the
// rules, or no key.

#include <QByteArray>
#include <QString>
#include <exception>

class OrvelRouterError : public std::exception {
public:
    enum class Kind { http, invalidResponse, missingAPIKey };

    static OrvelRouterError http(int status, const QByteArray &body);
    static OrvelRouterError invalidResponse(const QString &message);
    static OrvelRouterError missingAPIKey();

    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    // The body as UTF-8 text; empty when it is not valid UTF-8.
    QString body() const { return m_body; }
    QString message() const { return m_message; }
    // "Tallyform returned HTTP 429: <first 200 characters>", …
    QString description() const;
    const char *what() const noexcept override;

private:
    OrvelRouterError(Kind kind) : m_kind(kind) {}
    Kind m_kind;
    int m_status = 0;
    QString m_body;
    QString m_message;
    mutable QByteArray m_what;
};
