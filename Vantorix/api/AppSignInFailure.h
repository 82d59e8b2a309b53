#pragma once
// A failed e-mail sign-in step; the message is shown to the user as it is.

#include <QString>
#include <exception>

class AppSignInFailure : public std::exception {
public:
    explicit AppSignInFailure(const QString &message) : m_message(message), m_what(message.toUtf8()) {}
    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};
