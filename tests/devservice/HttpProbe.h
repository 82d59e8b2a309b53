#pragma once
// Plain HTTP requests against the stand-in, waited for with a time-out.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPair>
#include <QUrl>

struct HttpResult {
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QList<QPair<QByteArray, QByteArray>> headers;

    QJsonObject json() const;
    QByteArray header(const QByteArray &name) const;
};

class HttpProbe {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    HttpResult send(const QByteArray &method, const QUrl &url, const QByteArray &body = {}, const Headers &headers = {},
                    int timeoutMs = 5000);
    // JSON body (or none), bearer token when given.
    HttpResult call(const QByteArray &method, const QUrl &url, const QString &token, const QJsonObject &body = {});

private:
    QNetworkAccessManager m_nam;
};

QUrl at(const QUrl &base, const QString &pathAndQuery);
