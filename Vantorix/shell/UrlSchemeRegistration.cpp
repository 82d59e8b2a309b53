#include "shell/UrlSchemeRegistration.h"

#include "platform/SaveFile.h"

#include "platform/desktop/AppIcons.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>

namespace {

// The files the desktop reads for us: the user's to change, readable by the
// desktop's programs, whatever the umask (0644; folders made here 0755).
constexpr mode_t kDesktopFileMode = 0644;
constexpr mode_t kDesktopFolderMode = 0755;

// The folder and every missing one above it, each made 0755.
bool makeDesktopFolder(const QString &folder)
{
    const QByteArray path = QFile::encodeName(QDir::cleanPath(folder));
    for (qsizetype at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path.at(at) != '/')
            continue;
        const QByteArray part = path.left(at);
        struct stat info;
        if (::stat(part.constData(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return false;
            continue;
        }
        if (::mkdir(part.constData(), kDesktopFolderMode) != 0 && errno != EEXIST)
            return false;
        ::chmod(part.constData(), kDesktopFolderMode);
    }
    return true;
}

// Whether the file holds exactly these bytes with the desktop files' mode.
bool holdsAlready(const QString &path, const QByteArray &bytes)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)
        || (info.st_mode & 07777) != kDesktopFileMode)
        return false;
    return regularfile::read(path, bytes.size()).bytes == bytes;
}

// The file written whole, 0644 from before it takes the name.
bool writeDesktopFile(const QString &path, const QByteArray &bytes)
{
    if (holdsAlready(path, bytes))
        return true;
    if (!makeDesktopFolder(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || ::fchmod(file.handle(), kDesktopFileMode) != 0)
        return false;
    return savefile::commitWhole(file, bytes);
}

} // namespace

namespace urlschemes {

QString desktopEntry(const QString &program)
{
    QString quoted = program;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Vantorix\n"
                          "Comment=Voice assistant: hold a key, speak, release\n"
                          "Exec=\"%1\" %u\n"
                          "Icon=vantorix\n"
                          "Terminal=false\n"
                          "NoDisplay=false\n"
                          "Categories=Utility;Accessibility;\n"
                          "MimeType=x-scheme-handler/vantorix;x-scheme-handler/vantorix-auth;\n")
        .arg(quoted);
}

bool registerHandler(const QString &program)
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/applications/vantorix.desktop");
    if (!writeDesktopFile(path, desktopEntry(program).toUtf8()))
        return false;
    // The entry's icon, in the user's own icon folder, for a program run from
    // its build tree as well as an installed one.
    const QString icons = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/icons/hicolor/scalable/apps");
    const QByteArray svg = appicons::svg(QLatin1String(appicons::kApplication));
    if (!svg.isEmpty())
        writeDesktopFile(icons + QStringLiteral("/vantorix.svg"), svg);
    // xdg-mime writes mimeapps.list: under umask 022 whatever this run's is.
    if (!QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
        QProcess::startDetached(QStringLiteral("/bin/sh"),
                                {QStringLiteral("-c"), QStringLiteral("umask 022 && exec xdg-mime \"$@\""),
                                 QStringLiteral("sh"), QStringLiteral("default"), QStringLiteral("vantorix.desktop"),
                                 QStringLiteral("x-scheme-handler/vantorix"),
                                 QStringLiteral("x-scheme-handler/vantorix-auth")});
    return true;
}

} // namespace urlschemes
