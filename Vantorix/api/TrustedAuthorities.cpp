#include "api/TrustedAuthorities.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <optional>

#include <unistd.h>

namespace trustedauthorities {

namespace {

// The default configuration as the process found it, before any file was added.
QSslConfiguration &systemTrust()
{
    static QSslConfiguration initial = QSslConfiguration::defaultConfiguration();
    return initial;
}

std::optional<QString> fileRefusal(const QString &pemFile)
{
    const QFileInfo info(pemFile);
    if (!info.exists())
        return QStringLiteral("%1 does not exist").arg(pemFile);
    if (!info.isFile())
        return QStringLiteral("%1 is not a file").arg(pemFile);
    if (info.ownerId() != uint(::getuid()))
        return QStringLiteral("%1 is not the user's own file").arg(pemFile);
    if (info.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther))
        return QStringLiteral("%1 is writable by other users").arg(pemFile);
    return std::nullopt;
}

} // namespace

bool trustFile(const QString &pemFile, QString *error)
{
    // Naming no file while none was trusted changes nothing, and leaves the
    // TLS library unloaded until a connection needs it (the start of every
    // run without such a file: OpenSSL is some 5 MB and its set-up).
    static bool fileTrusted = false;
    if (pemFile.isEmpty() && !fileTrusted)
        return true;
    fileTrusted = false;
    QSslConfiguration configuration = systemTrust();
    auto refuse = [&](const QString &reason) {
        QSslConfiguration::setDefaultConfiguration(systemTrust());
        if (error)
            *error = QStringLiteral("The certificate authorities file cannot be used: %1.").arg(reason);
        return false;
    };
    if (pemFile.isEmpty()) {
        QSslConfiguration::setDefaultConfiguration(configuration);
        return true;
    }
    if (const std::optional<QString> refusal = fileRefusal(pemFile))
        return refuse(*refusal);
    // A few certificates at most: a file of more than a megabyte is not one.
    const regularfile::Read file = regularfile::readHead(pemFile, 1 << 20);
    if (!file)
        return refuse(QStringLiteral("%1: %2").arg(pemFile, file.reason));
    const QByteArray &pem = *file.bytes;
    const QList<QSslCertificate> authorities = QSslCertificate::fromData(pem, QSsl::Pem);
    if (authorities.isEmpty())
        return refuse(QStringLiteral("%1 holds no PEM certificate").arg(pemFile));
    // Listing the system's authorities with the file's keeps both trusted.
    configuration.setCaCertificates(QSslConfiguration::systemCaCertificates() + authorities);
    QSslConfiguration::setDefaultConfiguration(configuration);
    fileTrusted = true;
    return true;
}

} // namespace trustedauthorities
