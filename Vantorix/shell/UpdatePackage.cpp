#include "shell/UpdatePackage.h"

#include <QDir>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>

#include <memory>

#ifndef VANTORIX_UPDATE_PUBLIC_KEY
#define VANTORIX_UPDATE_PUBLIC_KEY ""
#endif

namespace updatepackage {

namespace {

struct ReadArchive {
    archive *a = archive_read_new();
    ~ReadArchive() { archive_read_free(a); }
};

struct WriteDisk {
    archive *a = archive_write_disk_new();
    ~WriteDisk() { archive_write_free(a); }
};

bool openMemory(ReadArchive &r, const QByteArray &data)
{
    archive_read_support_filter_gzip(r.a);
    archive_read_support_filter_xz(r.a);
    archive_read_support_filter_none(r.a);
    archive_read_support_format_tar(r.a);
    archive_read_support_format_gnutar(r.a);
    return archive_read_open_memory(r.a, data.constData(), size_t(data.size())) == ARCHIVE_OK;
}

// A relative path without ".." segments, normalised; empty when not acceptable.
QString insidePath(const QString &path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return {};
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList kept;
    for (const QString &p : parts) {
        if (p == QLatin1String(".."))
            return {};
        if (p != QLatin1String("."))
            kept << p;
    }
    return kept.join(QLatin1Char('/'));
}

// A link target, seen from the link's folder, that stays inside the root.
bool linkStaysInside(const QString &entryPath, const QString &target)
{
    if (target.isEmpty() || target.startsWith(QLatin1Char('/')))
        return false;
    QStringList stack = entryPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!stack.isEmpty())
        stack.removeLast(); // the link's own name
    for (const QString &p : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QLatin1String("."))
            continue;
        if (p == QLatin1String("..")) {
            if (stack.isEmpty())
                return false;
            stack.removeLast();
        } else {
            stack << p;
        }
    }
    return true;
}

QString checkEntries(const QByteArray &data)
{
    ReadArchive r;
    if (!openMemory(r, data))
        return QStringLiteral("The update is not a readable archive.");
    archive_entry *entry = nullptr;
    int count = 0;
    int rc;
    while ((rc = archive_read_next_header(r.a, &entry)) == ARCHIVE_OK) {
        ++count;
        const QString path = QString::fromUtf8(archive_entry_pathname(entry));
        if (insidePath(path).isEmpty())
            return QStringLiteral("The update holds a path outside its folder: %1").arg(path);
        if (archive_entry_hardlink(entry))
            return QStringLiteral("The update holds a hard link: %1").arg(path);
        const mode_t type = archive_entry_filetype(entry);
        if (type == AE_IFLNK) {
            const QString target = QString::fromUtf8(archive_entry_symlink(entry));
            if (!linkStaysInside(insidePath(path), target))
                return QStringLiteral("The update holds a link leading outside its folder: %1").arg(path);
        } else if (type != AE_IFREG && type != AE_IFDIR) {
            return QStringLiteral("The update holds an entry of an unsupported kind: %1").arg(path);
        }
        archive_read_data_skip(r.a);
    }
    if (rc != ARCHIVE_EOF)
        return QStringLiteral("The update archive is damaged.");
    if (count == 0)
        return QStringLiteral("The update archive is empty.");
    return {};
}

} // namespace

bool verifySignature(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey)
{
    if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    if (sodium_init() < 0)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                       reinterpret_cast<const unsigned char *>(data.constData()),
                                       static_cast<unsigned long long>(data.size()),
                                       reinterpret_cast<const unsigned char *>(publicKey.constData()))
        == 0;
}

QByteArray builtInPublicKey()
{
    return QByteArray::fromBase64(QByteArrayLiteral(VANTORIX_UPDATE_PUBLIC_KEY));
}

UnpackResult unpack(const QByteArray &archiveData, const QString &destination)
{
    if (QFileInfo::exists(destination))
        return {false, QStringLiteral("The destination already exists.")};
    if (const QString problem = checkEntries(archiveData); !problem.isEmpty())
        return {false, problem};
    if (!QDir().mkpath(destination))
        return {false, QStringLiteral("Cannot create %1.").arg(destination)};
    QFile::setPermissions(destination, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    ReadArchive r;
    WriteDisk w;
    if (!openMemory(r, archiveData))
        return {false, QStringLiteral("The update is not a readable archive.")};
    // Checked above already; the writer refuses the same things again.
    archive_write_disk_set_options(w.a,
                                   ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_SYMLINKS
                                       | ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_NO_OVERWRITE);
    archive_entry *entry = nullptr;
    const QByteArray root = QDir(destination).absolutePath().toUtf8();
    int rc;
    while ((rc = archive_read_next_header(r.a, &entry)) == ARCHIVE_OK) {
        const QByteArray rel = insidePath(QString::fromUtf8(archive_entry_pathname(entry))).toUtf8();
        const QByteArray full = root + '/' + rel;
        archive_entry_set_pathname(entry, full.constData());
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0755);
        if (archive_write_header(w.a, entry) != ARCHIVE_OK)
            return {false, QString::fromUtf8(archive_error_string(w.a))};
        const void *buf = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        int d;
        while ((d = archive_read_data_block(r.a, &buf, &size, &offset)) == ARCHIVE_OK) {
            if (archive_write_data_block(w.a, buf, size, offset) != ARCHIVE_OK)
                return {false, QString::fromUtf8(archive_error_string(w.a))};
        }
        if (d != ARCHIVE_EOF)
            return {false, QStringLiteral("The update archive is damaged.")};
        if (archive_write_finish_entry(w.a) != ARCHIVE_OK)
            return {false, QString::fromUtf8(archive_error_string(w.a))};
    }
    if (rc != ARCHIVE_EOF)
        return {false, QStringLiteral("The update archive is damaged.")};
    return {true, {}};
}

} // namespace updatepackage
