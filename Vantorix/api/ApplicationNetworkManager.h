#pragma once
// The network manager of the application (made by newNetworkAccessManager()):
// a redirect is never followed, and every request speaks HTTP/1.1.
//
// Qt 6.4 offers HTTP/2 on every https request and negotiates it on the
// connection's first channel; when the host's name cannot be looked up (no
// network, a name the resolver does not know), that negotiation fails the
// requests in flight but leaves one queued request unanswered, which then
// waits for its deadline (a minute for the REST client). Seen with a handful
// of reads sent at once to the web proxy route's host during the launch: the
// analytics page said "Loading analytics" for that minute. Over HTTP/1.1
// every request ends with the lookup's error at once.

#include <QNetworkAccessManager>

class ApplicationNetworkManager : public QNetworkAccessManager {
public:
    explicit ApplicationNetworkManager(QObject *parent = nullptr);

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *outgoingData = nullptr) override;
};
