// The avatar pictures of the web origin: "/api/avatar/<seed>.webp", no
// authorisation, a small WebP of one colour made from the seed (the same
// seed always gives the same picture).

#include "devservice/DevService.h"
#include "devservice/Routes.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QImage>
#include <QUrl>

namespace devservice::routes {

namespace {

QByteArray avatarPicture(const QString &seed)
{
    const QByteArray digest = QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Sha256);
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(QColor(uchar(digest.at(0)), uchar(digest.at(1)), uchar(digest.at(2))));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "WEBP"))
        return {};
    return bytes;
}

} // namespace

void installAvatars(DevService &service)
{
    service.webServer().route(QStringLiteral("/api/avatar/<arg>"), [](const QString &file, const QHttpServerRequest &) {
        const QString seed = QUrl::fromPercentEncoding(file.toUtf8());
        if (!seed.endsWith(QLatin1String(".webp")) || seed.size() <= 5)
            return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
        const QByteArray picture = avatarPicture(seed.chopped(5));
        if (picture.isEmpty())
            return QHttpServerResponse(QHttpServerResponder::StatusCode::InternalServerError);
        return QHttpServerResponse("image/webp", picture);
    });
}

} // namespace devservice::routes
