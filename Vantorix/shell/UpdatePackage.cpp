#include "shell/UpdatePackage.h"

#include "platform/linux/SonameLibrary.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>

#ifndef VANTORIX_UPDATE_PUBLIC_KEY
#define VANTORIX_UPDATE_PUBLIC_KEY ""
#endif

namespace updatepackage {

namespace {

// libarchive and libsodium are opened when an update is first checked or
// unpacked, not at the program's start: only the updater needs them.
#define VANTORIX_UPDATE_FUNCTIONS(X)                                                                                   \
    X(archive, archive_entry_filetype)                                                                                 \
    X(archive, archive_entry_hardlink)                                                                                 \
    X(archive, archive_entry_pathname)                                                                                 \
    X(archive, archive_entry_perm)                                                                                     \
    X(archive, archive_entry_set_pathname)                                                                             \
    X(archive, archive_entry_set_perm)                                                                                 \
    X(archive, archive_entry_size)                                                                                     \
    X(archive, archive_entry_size_is_set)                                                                              \
    X(archive, archive_entry_symlink)                                                                                  \
    X(archive, archive_error_string)                                                                                   \
    X(archive, archive_read_data)                                                                                      \
    X(archive, archive_read_data_block)                                                                                \
    X(archive, archive_read_data_skip)                                                                                 \
    X(archive, archive_read_free)                                                                                      \
    X(archive, archive_read_new)                                                                                       \
    X(archive, archive_read_next_header)                                                                               \
    X(archive, archive_read_open_memory)                                                                               \
    X(archive, archive_read_support_filter_gzip)                                                                       \
    X(archive, archive_read_support_filter_none)                                                                       \
    X(archive, archive_read_support_filter_xz)                                                                         \
    X(archive, archive_read_support_format_gnutar)                                                                     \
    X(archive, archive_read_support_format_tar)                                                                        \
    X(archive, archive_write_data_block)                                                                               \
    X(archive, archive_write_disk_new)                                                                                 \
    X(archive, archive_write_disk_set_options)                                                                         \
    X(archive, archive_write_finish_entry)                                                                             \
    X(archive, archive_write_free)                                                                                     \
    X(archive, archive_write_header)                                                                                   \
    X(sodium, sodium_init)                                                                                             \
    X(sodium, crypto_sign_verify_detached)

struct UpdateLibraries {
#define VANTORIX_UPDATE_MEMBER(lib, name) decltype(&::name) name = nullptr;
    VANTORIX_UPDATE_FUNCTIONS(VANTORIX_UPDATE_MEMBER)
#undef VANTORIX_UPDATE_MEMBER
    bool loaded = false;
};

UpdateLibraries openUpdateLibraries()
{
    UpdateLibraries l;
    SonameLibrary archive(VANTORIX_LIBARCHIVE_SONAME, QStringLiteral("the archive library"));
    SonameLibrary sodium(VANTORIX_LIBSODIUM_SONAME, QStringLiteral("the signature library"));
#define VANTORIX_UPDATE_RESOLVE(lib, name) lib.resolve(l.name, #name);
    VANTORIX_UPDATE_FUNCTIONS(VANTORIX_UPDATE_RESOLVE)
#undef VANTORIX_UPDATE_RESOLVE
    // The libraries stay loaded for the rest of the run.
    l.loaded = archive.complete() && sodium.complete();
    return l;
}

const UpdateLibraries &lib()
{
    static const UpdateLibraries libraries = openUpdateLibraries();
    return libraries;
}

const QString kNoArchiveLibrary = QStringLiteral(
    "The update cannot be unpacked: the archive library could not be loaded.");

} // namespace

namespace {

struct ReadArchive {
    archive *a = lib().archive_read_new();
    ~ReadArchive() { lib().archive_read_free(a); }
};

struct WriteDisk {
    archive *a = lib().archive_write_disk_new();
    ~WriteDisk() { lib().archive_write_free(a); }
};

bool openMemory(ReadArchive &r, const QByteArray &data)
{
    lib().archive_read_support_filter_gzip(r.a);
    lib().archive_read_support_filter_xz(r.a);
    lib().archive_read_support_filter_none(r.a);
    lib().archive_read_support_format_tar(r.a);
    lib().archive_read_support_format_gnutar(r.a);
    return lib().archive_read_open_memory(r.a, data.constData(), size_t(data.size())) == ARCHIVE_OK;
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

// A link target stays inside when it is relative and never climbs: without a
// ".." segment every link, also one through other links, resolves downwards.
bool linkStaysInside(const QString &target)
{
    if (target.isEmpty() || target.startsWith(QLatin1Char('/')))
        return false;
    const QStringList parts = target.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return !parts.isEmpty() && !parts.contains(QStringLiteral(".."));
}

constexpr qint64 kInfoJsonMaxBytes = 64 * 1024;

QString infoVersion(const QByteArray &json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    const QJsonValue v = doc.object().value(QStringLiteral("CFBundleShortVersionString"));
    return v.isString() ? v.toString() : QString();
}

QString checkEntries(const QByteArray &data, const UnpackLimits &limits)
{
    if (!lib().loaded)
        return kNoArchiveLibrary;
    ReadArchive r;
    if (!openMemory(r, data))
        return QStringLiteral("The update is not a readable archive.");
    archive_entry *entry = nullptr;
    int count = 0;
    qint64 total = 0;
    std::optional<QString> version;
    int rc;
    while ((rc = lib().archive_read_next_header(r.a, &entry)) == ARCHIVE_OK) {
        ++count;
        const QString path = QString::fromUtf8(lib().archive_entry_pathname(entry));
        const QString inside = insidePath(path);
        if (inside.isEmpty())
            return QStringLiteral("The update holds a path outside its folder: %1").arg(path);
        if (lib().archive_entry_hardlink(entry))
            return QStringLiteral("The update holds a hard link: %1").arg(path);
        const mode_t type = lib().archive_entry_filetype(entry);
        if (type == AE_IFLNK) {
            if (!linkStaysInside(QString::fromUtf8(lib().archive_entry_symlink(entry))))
                return QStringLiteral("The update holds a link leading outside its folder: %1").arg(path);
        } else if (type != AE_IFREG && type != AE_IFDIR) {
            return QStringLiteral("The update holds an entry of an unsupported kind: %1").arg(path);
        }
        const qint64 size = lib().archive_entry_size_is_set(entry) ? lib().archive_entry_size(entry) : 0;
        if (size < 0 || size > limits.maxUnpackedBytes - total)
            return QStringLiteral("The update unpacks to more than %1 MB.")
                .arg(limits.maxUnpackedBytes / (1024 * 1024));
        total += size;
        if (type == AE_IFREG && inside == QLatin1String("Info.json")) {
            if (size > kInfoJsonMaxBytes)
                return QStringLiteral("The update's Info.json is too large.");
            QByteArray json(size, Qt::Uninitialized);
            if (lib().archive_read_data(r.a, json.data(), size_t(size)) != la_ssize_t(size))
                return QStringLiteral("The update archive is damaged.");
            version = infoVersion(json);
        }
        lib().archive_read_data_skip(r.a);
    }
    if (rc != ARCHIVE_EOF)
        return QStringLiteral("The update archive is damaged.");
    if (count == 0)
        return QStringLiteral("The update archive is empty.");
    if (!version)
        return QStringLiteral("The update holds no Info.json.");
    if (*version != limits.version)
        return QStringLiteral("The update holds version %1, not the offered %2.").arg(*version, limits.version);
    return {};
}

// Every path under root, resolved on disk, is root or below it.
QString checkResolvedPaths(const QString &root)
{
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty())
        return QStringLiteral("Cannot read the unpacked update.");
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        char resolved[PATH_MAX];
        const QByteArray native = QFile::encodeName(path);
        if (!::realpath(native.constData(), resolved))
            return QStringLiteral("The update holds a link that leads nowhere: %1").arg(path.mid(root.size() + 1));
        const QString real = QFile::decodeName(resolved);
        if (real != canonicalRoot && !real.startsWith(canonicalRoot + QLatin1Char('/')))
            return QStringLiteral("The update holds a link leading outside its folder: %1")
                .arg(path.mid(root.size() + 1));
    }
    return {};
}

} // namespace

bool verifySignature(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey)
{
    if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    if (!lib().loaded || lib().sodium_init() < 0)
        return false;
    return lib().crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                             reinterpret_cast<const unsigned char *>(data.constData()),
                                             static_cast<unsigned long long>(data.size()),
                                             reinterpret_cast<const unsigned char *>(publicKey.constData()))
        == 0;
}

QByteArray builtInPublicKey()
{
    return QByteArray::fromBase64(QByteArrayLiteral(VANTORIX_UPDATE_PUBLIC_KEY));
}

namespace {

UnpackResult writeEntries(const QByteArray &archiveData, const QString &destination, const UnpackLimits &limits)
{
    if (!QDir().mkpath(destination))
        return {false, QStringLiteral("Cannot create %1.").arg(destination)};
    QFile::setPermissions(destination, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    if (!lib().loaded)
        return {false, kNoArchiveLibrary};
    ReadArchive r;
    WriteDisk w;
    if (!openMemory(r, archiveData))
        return {false, QStringLiteral("The update is not a readable archive.")};
    // Checked above already; the writer refuses the same things again.
    lib().archive_write_disk_set_options(w.a,
                                         ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_SYMLINKS
                                             | ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_NO_OVERWRITE);
    archive_entry *entry = nullptr;
    const QByteArray root = QDir(destination).absolutePath().toUtf8();
    qint64 written = 0;
    int rc;
    while ((rc = lib().archive_read_next_header(r.a, &entry)) == ARCHIVE_OK) {
        const QByteArray rel = insidePath(QString::fromUtf8(lib().archive_entry_pathname(entry))).toUtf8();
        const QByteArray full = root + '/' + rel;
        lib().archive_entry_set_pathname(entry, full.constData());
        lib().archive_entry_set_perm(entry, lib().archive_entry_perm(entry) & 0755);
        if (lib().archive_write_header(w.a, entry) != ARCHIVE_OK)
            return {false, QString::fromUtf8(lib().archive_error_string(w.a))};
        const void *buf = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        int d;
        while ((d = lib().archive_read_data_block(r.a, &buf, &size, &offset)) == ARCHIVE_OK) {
            // The sizes were checked from the headers; the data is counted too.
            written += qint64(size);
            if (written > limits.maxUnpackedBytes)
                return {false,
                        QStringLiteral("The update unpacks to more than %1 MB.")
                            .arg(limits.maxUnpackedBytes / (1024 * 1024))};
            if (lib().archive_write_data_block(w.a, buf, size, offset) != ARCHIVE_OK)
                return {false, QString::fromUtf8(lib().archive_error_string(w.a))};
        }
        if (d != ARCHIVE_EOF)
            return {false, QStringLiteral("The update archive is damaged.")};
        if (lib().archive_write_finish_entry(w.a) != ARCHIVE_OK)
            return {false, QString::fromUtf8(lib().archive_error_string(w.a))};
    }
    if (rc != ARCHIVE_EOF)
        return {false, QStringLiteral("The update archive is damaged.")};
    if (const QString problem = checkResolvedPaths(destination); !problem.isEmpty())
        return {false, problem};
    return {true, {}};
}

} // namespace

UnpackResult unpack(const QByteArray &archiveData, const QString &destination, const UnpackLimits &limits)
{
    if (QFileInfo::exists(destination))
        return {false, QStringLiteral("The destination already exists.")};
    if (const QString problem = checkEntries(archiveData, limits); !problem.isEmpty())
        return {false, problem};
    UnpackResult result = writeEntries(archiveData, destination, limits);
    if (!result.ok)
        QDir(destination).removeRecursively();
    return result;
}

} // namespace updatepackage
