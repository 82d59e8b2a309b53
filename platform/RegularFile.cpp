#include "platform/RegularFile.h"

#include "platform/PlatformLogging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kRegularFileChunk = 64 * 1024;

QString kindOfFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    return QStringLiteral("not a file");
}

regularfile::Read refusedFile(regularfile::Refusal refusal, QString reason)
{
    regularfile::Read r;
    r.refusal = refusal;
    r.reason = std::move(reason);
    return r;
}

regularfile::Read systemRefusal(int error)
{
    return refusedFile(error == ENOENT || error == ENOTDIR ? regularfile::Refusal::Missing
                                                           : regularfile::Refusal::Unreadable,
                       QString::fromLocal8Bit(std::strerror(error)));
}

// The refusal of a file of this kind and size, or none.
std::optional<regularfile::Read> refusalOf(const struct stat &info, qint64 maxBytes)
{
    if (!S_ISREG(info.st_mode))
        return refusedFile(regularfile::Refusal::NotRegular,
                           kindOfFile(info.st_mode) + QStringLiteral(", not a regular file"));
    if (qint64(info.st_size) > maxBytes)
        return refusedFile(regularfile::Refusal::TooLarge, QStringLiteral("larger than %1 bytes").arg(maxBytes));
    return std::nullopt;
}

// At most `limit` bytes from the file's position, in pieces (the size a
// file reports is not trusted for the allocation).
QByteArray readUpTo(QFile &file, qint64 limit, QString *error)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(std::min({file.size() + 1, limit, kRegularFileChunk * 16})));
    while (qint64(bytes.size()) < limit) {
        const QByteArray piece = file.read(std::min(limit - qint64(bytes.size()), kRegularFileChunk));
        if (file.error() != QFileDevice::NoError) {
            *error = file.errorString();
            return {};
        }
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    return bytes;
}

// The program's own files, built into it (":/vantorix/…").
bool isResource(const QString &path)
{
    return path.startsWith(QLatin1Char(':'));
}

} // namespace

bool regularfile::isRegular(const QString &path)
{
    if (isResource(path))
        return QFile::exists(path);
    struct stat info {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool regularfile::open(QFile &file, const QString &path, qint64 maxBytes, Read *refused)
{
    const auto refuse = [refused](Read why) {
        if (refused)
            *refused = std::move(why);
        return false;
    };
    if (file.isOpen())
        file.close();
    file.setFileName(path);
    if (path.isEmpty())
        return refuse(refusedFile(Refusal::Missing, QStringLiteral("no file named")));
    if (isResource(path)) {
        if (!file.open(QIODevice::ReadOnly))
            return refuse(refusedFile(Refusal::Missing, file.errorString()));
        if (file.size() > maxBytes) {
            file.close();
            return refuse(refusedFile(Refusal::TooLarge, QStringLiteral("larger than %1 bytes").arg(maxBytes)));
        }
        return true;
    }
    const QByteArray native = QFile::encodeName(path);
    // Looked at before it is opened: opening a device or a FIFO can itself do
    // something (wait for a writer, rewind a tape, raise a modem's line).
    struct stat before {};
    if (::stat(native.constData(), &before) != 0)
        return refuse(systemRefusal(errno));
    if (auto why = refusalOf(before, maxBytes))
        return refuse(std::move(*why));
    // Never waits, also when something else was put there meanwhile.
    int fd = -1;
    do {
        fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return refuse(systemRefusal(errno));
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        const int error = errno;
        ::close(fd);
        return refuse(systemRefusal(error));
    }
    if (auto why = refusalOf(opened, maxBytes)) {
        ::close(fd);
        return refuse(std::move(*why));
    }
    // A regular file reads the same with or without the flag; reads then
    // behave as the QFile's callers expect.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(refusedFile(Refusal::Unreadable, file.errorString()));
    }
    return true;
}

regularfile::Read regularfile::read(const QString &path, qint64 maxBytes)
{
    QFile file;
    Read r;
    if (!open(file, path, maxBytes, &r))
        return r;
    // One byte past the limit: a file whose size says 0 (those of /proc) or
    // one that grows while it is read stays bounded.
    QString error;
    QByteArray bytes = readUpTo(file, maxBytes + 1, &error);
    if (!error.isNull())
        return refusedFile(Refusal::Unreadable, error);
    if (qint64(bytes.size()) > maxBytes)
        return refusedFile(Refusal::TooLarge, QStringLiteral("larger than %1 bytes").arg(maxBytes));
    r.bytes = std::move(bytes);
    return r;
}

regularfile::Read regularfile::readHead(const QString &path, qint64 bytes)
{
    QFile file;
    Read r;
    if (!open(file, path, kAnySize, &r))
        return r;
    QString error;
    QByteArray head = readUpTo(file, std::max<qint64>(bytes, 0), &error);
    if (!error.isNull())
        return refusedFile(Refusal::Unreadable, error);
    r.bytes = std::move(head);
    return r;
}

std::optional<QString> regularfile::setAside(const QString &path, const QString &why, const QString &tag)
{
    const QFileInfo info(path);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString kept = info.dir().filePath(
        info.completeBaseName() + QStringLiteral(".unreadable-") + stamp
        + (info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix()));
    const bool moved = ::rename(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()) == 0;
    qCWarning(lcPlatform).noquote() << QStringLiteral("[%1] %2 cannot be read (%3); %4")
                                           .arg(tag, path, why,
                                                moved ? QStringLiteral("kept as ") + kept
                                                      : QStringLiteral("could not keep it aside"));
    if (!moved)
        return std::nullopt;
    return kept;
}
