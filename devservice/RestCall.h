#pragma once
// One REST call as the stand-in's route handlers see it, and the reply they give.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

class QHttpServerRequest;

namespace devservice {

struct Session;

struct Call {
    QString origin; // "api" (the node route) or "web" (the web proxy route)
    QString method; // upper-case as received; HEAD is served by the GET route
    QString path; // canonical "/vantorix/..." path, still percent-encoded, no query
    QStringList args; // the "{}" segments of the route pattern, percent-decoded
    QUrlQuery query;
    QByteArray body;
    const QHttpServerRequest *request = nullptr;
    Session *session = nullptr; // set for routes that need a bearer token
    int recordIndex = -1; // this call's entry in the request record

    // The body parsed as a JSON object; false when it is not one.
    bool jsonObject(QJsonObject *out) const;
};

struct Reply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";

    static Reply json(const QJsonObject &object, int status = 200);
    static Reply json(const QJsonArray &array, int status = 200);
    // {"success": false, "error": message}
    static Reply error(int status, const QString &message);
    static Reply raw(int status, const QByteArray &body, const QByteArray &contentType = "application/json");
};

} // namespace devservice
