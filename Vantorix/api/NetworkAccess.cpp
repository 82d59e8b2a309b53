#include "api/NetworkAccess.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

QNetworkAccessManager *newNetworkAccessManager(QObject *parent)
{
    auto *manager = new QNetworkAccessManager(parent);
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    return manager;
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
