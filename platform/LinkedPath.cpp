#include "platform/LinkedPath.h"

#include "platform/PlatformLogging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why a link may not be written through, or nothing when it may.
QString foreignLinkReason(const QByteArray &native)
{
    struct stat target {};
    if (::stat(native.constData(), &target) != 0)
        return QStringLiteral("a link to nothing (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(target.st_mode))
        return QStringLiteral("a link to something that is not a regular file");
    if (target.st_uid != ::geteuid())
        return QStringLiteral("a link to a file of another user");
    return {};
}

QString linkKeptName(const QFileInfo &info, const QString &stamp, int attempt)
{
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".link-") + stamp
                               + (attempt > 0 ? QStringLiteral("-%1").arg(attempt) : QString())
                               + (info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix()));
}

} // namespace

linkedpath::Settled linkedpath::settleForWriting(const QString &path, const QString &tag)
{
    Settled settled;
    const QByteArray native = QFile::encodeName(path);
    struct stat link {};
    if (path.isEmpty() || ::lstat(native.constData(), &link) != 0 || !S_ISLNK(link.st_mode))
        return settled;
    settled.reason = foreignLinkReason(native);
    if (settled.reason.isEmpty())
        return settled;
    // The link itself moves (never what it points to), and never over a file
    // kept earlier.
    const QFileInfo info(path);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    int error = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString kept = linkKeptName(info, stamp, attempt);
        if (::renameat2(AT_FDCWD, native.constData(), AT_FDCWD, QFile::encodeName(kept).constData(), RENAME_NOREPLACE)
            == 0) {
            settled.keptAs = kept;
            break;
        }
        error = errno;
        if (error != EEXIST)
            break;
    }
    if (settled.keptAs.isEmpty()) {
        settled.writable = false;
        settled.reason +=
            QStringLiteral(" that could not be moved aside (%1)").arg(QString::fromLocal8Bit(std::strerror(error)));
    }
    if (!tag.isEmpty())
        qCWarning(lcPlatform).noquote() << QStringLiteral("[%1] %2 is %3; %4")
                                               .arg(tag, path, settled.reason,
                                                    settled.writable
                                                        ? QStringLiteral("the link was kept as ") + settled.keptAs
                                                        : QStringLiteral("it is not written"));
    return settled;
}
