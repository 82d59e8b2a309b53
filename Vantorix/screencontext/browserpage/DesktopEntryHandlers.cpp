#include "screencontext/browserpage/DesktopEntryHandlers.h"

#include "platform/RegularFile.h"

#include <QDir>
#include <QDirIterator>
#include <QSet>

#include <utility>

namespace desktopentries {

namespace {

struct DesktopEntryFacts {
    bool application = false;
    bool hidden = false;
    QStringList mimeTypes;
};

// The keys of the "[Desktop Entry]" group that tell whether it opens a type.
DesktopEntryFacts readDesktopEntry(const QString &path)
{
    DesktopEntryFacts facts;
    // Entries are a few kilobytes; a larger file is none.
    const regularfile::Read file = regularfile::read(path, 256 * 1024);
    if (!file)
        return facts;
    bool inEntry = false;
    for (const QByteArray &raw : file.bytes->split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QString value = QString::fromUtf8(line.mid(equals + 1).trimmed());
        if (key == "Type")
            facts.application = value == QLatin1String("Application");
        else if (key == "Hidden")
            facts.hidden = value == QLatin1String("true");
        else if (key == "MimeType")
            facts.mimeTypes = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    return facts;
}

} // namespace

QStringList applicationFolders()
{
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share");
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    QStringList folders{home + QStringLiteral("/applications")};
    for (const QString &dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (const QString folder = dir + QStringLiteral("/applications"); !folders.contains(folder))
            folders.append(folder);
    return folders;
}

QStringList handlersIn(const QStringList &folders, const QStringList &types)
{
    QStringList handlers;
    QSet<QString> seen; // ids met in an earlier folder, handlers or not
    for (const QString &folder : folders) {
        const QDir root(folder);
        QStringList paths;
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            paths.append(it.next());
        paths.sort();
        for (const QString &path : std::as_const(paths)) {
            QString id = root.relativeFilePath(path);
            id.chop(int(qstrlen(".desktop")));
            id = id.replace(QLatin1Char('/'), QLatin1Char('-')).toLower();
            if (seen.contains(id))
                continue;
            seen.insert(id);
            const DesktopEntryFacts facts = readDesktopEntry(path);
            if (!facts.application || facts.hidden)
                continue;
            for (const QString &type : types)
                if (facts.mimeTypes.contains(type)) {
                    handlers.append(id);
                    break;
                }
        }
    }
    return handlers;
}

} // namespace desktopentries
