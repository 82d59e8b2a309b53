#pragma once
// The one rule for every network manager and request of the application: a
// redirect is an answer like any other and is never followed, so a bearer
// token, a key or a take's audio goes only to the address it was sent to.

#include <QNetworkRequest>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QObject;

// A network manager that never follows a redirect and speaks HTTP/1.1 only
// (ApplicationNetworkManager says why).
QNetworkAccessManager *newNetworkAccessManager(QObject *parent = nullptr);
// The same rule on one request, for requests sent through a manager made elsewhere.
void refuseRedirects(QNetworkRequest &request);

// Owns a finished reply. It goes with deleteLater(): an aborted reply may still
// be inside its own finished signal when the awaiting code resumes.
struct DeleteReplyLater {
    void operator()(QNetworkReply *reply) const;
};
using OwnedReply = std::unique_ptr<QNetworkReply, DeleteReplyLater>;
