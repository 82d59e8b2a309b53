#include "Lectorine/engine/AzureSpeech.h"

#include "Lectorine/engine/AzureFailure.h"
#include "Lectorine/engine/ReaderSettings.h"
#include "api/NetworkAccess.h"
#include "api/RequestDeadline.h"
#include "platform/SecretStore.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtConcurrent/QtConcurrentRun>

namespace azurespeech {

QString normalisedRegion(const QString &typed)
{
    const QString region = typed.trimmed().toLower();
    return region.isEmpty() ? kDefaultRegion : region;
}

QString region(const UserDefaults &defaults)
{
    return normalisedRegion(settings::read(defaults, readersettings::kAzureRegion));
}

bool isValidRegion(const QString &region)
{
    if (region.isEmpty())
        return false;
    for (const QChar c : region)
        if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
            return false;
    return true;
}

QCoro::Task<void> checkKey(QNetworkAccessManager &network, Scheduler &scheduler, AzureEndpoints endpoints, QString key,
                           QString region)
{
    const QString regionMessage = QStringLiteral("Enter an Azure region such as westeurope.");
    if (!isValidRegion(region))
        throw AzureFailure(regionMessage);
    const QUrl url = endpoints.tokenUrl(region);
    if (!url.isValid())
        throw AzureFailure(regionMessage);
    QNetworkRequest request(url);
    refuseRedirects(request);
    request.setRawHeader("Ocp-Apim-Subscription-Key", key.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    QNetworkReply *sent = network.post(request, QByteArray());
    RequestDeadline::arm(sent, kCheckTimeoutMs, scheduler);
    co_await qCoro(sent).waitForFinished();
    const OwnedReply reply(sent);
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttribute.isValid())
        throw AzureFailure(QStringLiteral("Could not reach Azure Speech in ") + region
                           + QStringLiteral(". Check the region and the connection."));
    const int status = statusAttribute.toInt();
    if (status == 200)
        co_return;
    if (status == 401 || status == 403)
        throw AzureFailure(QStringLiteral("Azure rejected this key for the region ") + region + QLatin1Char('.'));
    throw AzureFailure(QStringLiteral("Azure Speech answered ") + QString::number(status) + QLatin1Char('.'));
}

} // namespace azurespeech

namespace {

std::optional<QString> keyOfItem(const SecretStore::ReadResult &r)
{
    if (r.status != SecretStore::Status::Ok)
        return std::nullopt;
    const QString key = QString::fromUtf8(r.value);
    if (key.toUtf8() != r.value)
        return std::nullopt; // not valid UTF-8
    return key;
}

} // namespace

std::optional<QString> AzureKeyStore::savedKey() const
{
    return keyOfItem(m_store.read(kService, kAccount));
}

QCoro::Task<std::optional<QString>> AzureKeyStore::readKey() const
{
    if (const std::optional<SecretStore::ReadResult> known = m_store.readKnown(kService, kAccount))
        co_return keyOfItem(*known);
    SecretStore *store = &m_store;
    QFuture<std::optional<QString>> reading = QtConcurrent::run(
        [store] { return keyOfItem(store->read(kService, kAccount)); });
    co_return co_await reading;
}

void AzureKeyStore::saveKey(const QString &key)
{
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(QLatin1Char('\n')) || trimmed.contains(QLatin1Char('\r')))
        throw AzureFailure(QStringLiteral("Enter a valid Azure Speech key."));
    const QByteArray value = trimmed.toUtf8();
    SecretStore::Status status = m_store.update(kService, kAccount, value);
    if (status == SecretStore::Status::NotFound)
        status = m_store.add(kService, kAccount, value);
    if (status != SecretStore::Status::Ok)
        throw AzureFailure(QStringLiteral("Could not save the key in the keyring (")
                           + QString::number(SecretStore::statusCode(status)) + QStringLiteral(")."));
}

void AzureKeyStore::removeKey()
{
    const SecretStore::Status status = m_store.remove(kService, kAccount);
    if (status != SecretStore::Status::Ok && status != SecretStore::Status::NotFound)
        throw AzureFailure(QStringLiteral("Could not remove the key from the keyring (")
                           + QString::number(SecretStore::statusCode(status)) + QStringLiteral(")."));
}
