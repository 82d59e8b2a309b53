#pragma once
// A request that never got an HTTP answer: no connection, a time-out, an
// abort. The client passes it on unchanged, as the network layer reported it.

#include <QNetworkReply>
#include <QString>
#include <exception>

class TransportError : public std::exception {
public:
    TransportError(QNetworkReply::NetworkError code, const QString &description)
        : m_code(code), m_description(description), m_what(description.toUtf8())
    {}

    QNetworkReply::NetworkError code() const { return m_code; }
    QString description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QNetworkReply::NetworkError m_code;
    QString m_description;
    QByteArray m_what;
};
