#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {
QString base(const char *var, const char *fallbackUnderHome)
{
    const QString v = qEnvironmentVariable(var);
    if (!v.isEmpty() && QDir::isAbsolutePath(v))
        return v;
    return QDir::homePath() + "/" + fallbackUnderHome;
}
}

namespace Paths {
QString applicationSupport()
{
    return base("XDG_DATA_HOME", ".local/share") + "/Vantorix";
}
QString logs()
{
    return base("XDG_STATE_HOME", ".local/state") + "/Vantorix";
}
QString caches()
{
    return base("XDG_CACHE_HOME", ".cache") + "/Vantorix";
}
QString preferences()
{
    return base("XDG_CONFIG_HOME", ".config") + "/Vantorix";
}
QString makerSupport()
{
    return base("XDG_DATA_HOME", ".local/share") + "/Marrowfen";
}

bool makePrivateFolder(const QString &path, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The application's own roots: from there down everything is made private.
    QString root;
    for (const QString &candidate : {applicationSupport(), logs(), caches(), preferences(), makerSupport()}) {
        const QString clean = QDir::cleanPath(candidate);
        if (target == clean || target.startsWith(clean + QLatin1Char('/'))) {
            root = clean;
            break;
        }
    }
    const QStringList parts = target.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    for (const QString &part : parts) {
        current += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(current);
        struct stat st {};
        if (::stat(native.constData(), &st) != 0) {
            if (errno != ENOENT)
                return fail(QStringLiteral("%1: %2").arg(current, QString::fromLocal8Bit(std::strerror(errno))));
            if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
                return fail(QStringLiteral("%1: %2").arg(current, QString::fromLocal8Bit(std::strerror(errno))));
            continue;
        }
        if (!S_ISDIR(st.st_mode))
            return fail(QStringLiteral("%1: %2").arg(current, QString::fromLocal8Bit(std::strerror(ENOTDIR))));
        const bool ours = !root.isEmpty() && (current == root || current.startsWith(root + QLatin1Char('/')));
        if (ours && (st.st_mode & 077) != 0 && ::chmod(native.constData(), st.st_mode & 0700) != 0)
            return fail(QStringLiteral("%1: %2").arg(current, QString::fromLocal8Bit(std::strerror(errno))));
    }
    return true;
}

bool makePrivateFile(const QString &path)
{
    return ::chmod(QFile::encodeName(path).constData(), 0600) == 0;
}
}
