#include "clipboard/ClipboardDragData.h"

#include "foundation/FileLog.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QMimeData>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace clipboarddrag {

namespace {

// Closes a descriptor when it goes out of scope.
struct DragFd {
    int fd = -1;
    ~DragFd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

QString systemError(const char *step)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(errno)));
}

void tell(QString *why, const QString &text)
{
    if (why)
        *why = text;
}

const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);

} // namespace

std::optional<QString> dragFolder(const QString &runtimeDir, QString *why)
{
    if (runtimeDir.isEmpty() || !QDir::isAbsolutePath(runtimeDir)) {
        tell(why, QStringLiteral("no runtime folder (XDG_RUNTIME_DIR)"));
        return std::nullopt;
    }
    DragFd parent{::open(QFile::encodeName(runtimeDir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (parent.fd < 0) {
        tell(why, systemError("runtime folder"));
        return std::nullopt;
    }
    const QByteArray name = QFile::encodeName(kFolderName);
    if (::mkdirat(parent.fd, name.constData(), 0700) != 0 && errno != EEXIST) {
        tell(why, systemError("drag folder"));
        return std::nullopt;
    }
    DragFd folder{::openat(parent.fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (folder.fd < 0) {
        tell(why, systemError("drag folder"));
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(folder.fd, &st) != 0) {
        tell(why, systemError("drag folder"));
        return std::nullopt;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        tell(why, QStringLiteral("the drag folder is not this user's own private folder"));
        return std::nullopt;
    }
    return QDir(runtimeDir).filePath(kFolderName);
}

QString imageFileName(const ClipboardItem &item)
{
    const QString id = item.id.toString(QUuid::WithoutBraces).toUpper();
    return QStringLiteral("clip-") + id.left(8) + QStringLiteral(".png");
}

std::optional<QString> writeDragFile(const QString &folderPath, const QString &name, const QByteArray &bytes,
                                     QString *why)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))) {
        tell(why, QStringLiteral("not a plain file name"));
        return std::nullopt;
    }
    DragFd folder{::open(QFile::encodeName(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (folder.fd < 0) {
        tell(why, systemError("drag folder"));
        return std::nullopt;
    }
    const QByteArray file = QFile::encodeName(name);
    // An earlier drag of the same entry made this name: it is replaced.
    if (::unlinkat(folder.fd, file.constData(), 0) != 0 && errno != ENOENT) {
        tell(why, systemError("earlier drag file"));
        return std::nullopt;
    }
    DragFd out{::openat(folder.fd, file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
    if (out.fd < 0) {
        tell(why, systemError("drag file"));
        return std::nullopt;
    }
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(out.fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            tell(why, systemError("drag file"));
            ::unlinkat(folder.fd, file.constData(), 0);
            return std::nullopt;
        }
        written += n;
    }
    return QDir(folderPath).filePath(name);
}

std::optional<QByteArray> pngBytes(const ClipboardItem &item)
{
    const std::optional<QByteArray> bytes = item.imageBytes();
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    if (bytes->startsWith(kPngSignature))
        return bytes;
    const QImage image = QImage::fromData(*bytes);
    if (image.isNull())
        return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return std::nullopt;
    return png;
}

QMimeData *mimeData(const ClipboardItem &item, const QString &runtimeDir)
{
    if (item.contentType == ClipboardContentType::FileURL) {
        const std::optional<QUrl> url = item.fileURL();
        if (!url)
            return nullptr;
        auto *data = new QMimeData;
        data->setUrls({*url});
        data->setText(url->fileName());
        return data;
    }
    if (item.contentType != ClipboardContentType::Image)
        return nullptr;
    const std::optional<QByteArray> png = pngBytes(item);
    if (!png)
        return nullptr;
    auto *data = new QMimeData;
    data->setData(QStringLiteral("image/png"), *png);
    QString why;
    std::optional<QString> file;
    if (const std::optional<QString> folder = dragFolder(runtimeDir, &why))
        file = writeDragFile(*folder, imageFileName(item), *png, &why);
    if (file)
        data->setUrls({QUrl::fromLocalFile(*file)});
    else
        verboseLog(QStringLiteral("[MediaBarView] the image is dragged without a file: %1").arg(why));
    return data;
}

} // namespace clipboarddrag
