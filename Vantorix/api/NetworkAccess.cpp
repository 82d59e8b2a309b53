#include "api/NetworkAccess.h"

#include "api/ApplicationNetworkManager.h"

#include <QNetworkReply>

QNetworkAccessManager *newNetworkAccessManager(QObject *parent)
{
    return new ApplicationNetworkManager(parent);
}

void refuseRedirects(QNetworkRequest &request)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
}

void DeleteReplyLater::operator()(QNetworkReply *reply) const
{
    if (reply)
        reply->deleteLater();
}
