#pragma once
// The failure of every cloud-voice operation: a finished sentence for the user.

#include <QString>

#include <exception>

class AzureFailure : public std::exception {
public:
    explicit AzureFailure(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
