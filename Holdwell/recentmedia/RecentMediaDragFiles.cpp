#include "Holdwell/recentmedia/RecentMediaDragFiles.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace recentmediadrag {

namespace {
QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}
} // namespace

std::optional<QString> dragFolder(QString *error)
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty())
        base = Paths::caches();
    const QString folder = base + QStringLiteral("/vantorix-drags");
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        if (error)
            *error = QStringLiteral("The drag folder cannot be made: %1").arg(systemReason());
        return std::nullopt;
    }
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()
        || (st.st_mode & 077) != 0) {
        if (error)
            *error = QStringLiteral("The drag folder %1 is not the user's own private folder.").arg(folder);
        return std::nullopt;
    }
    return folder;
}

std::optional<QString> writeImage(const ClipboardItem &item, const QByteArray &png, QString *error)
{
    const std::optional<QString> folder = dragFolder(error);
    if (!folder)
        return std::nullopt;
    const QString path = *folder + QStringLiteral("/clip-") + item.id.toString(QUuid::WithoutBraces).left(8)
        + QStringLiteral(".png");
    const QByteArray native = QFile::encodeName(path);
    // An earlier drag's file (the folder is the user's alone) is replaced.
    ::unlink(native.constData());
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("The drag file cannot be made: %1").arg(systemReason());
        return std::nullopt;
    }
    qsizetype written = 0;
    while (written < png.size()) {
        const ssize_t n = ::write(fd, png.constData() + written, size_t(png.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (error)
                *error = QStringLiteral("The drag file cannot be written: %1").arg(systemReason());
            ::close(fd);
            ::unlink(native.constData());
            return std::nullopt;
        }
        written += n;
    }
    ::close(fd);
    return path;
}

} // namespace recentmediadrag
