#include "Lectorine/engine/EdgeLocator.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace edgelocator {

namespace {

bool runnable(const QString &path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.isExecutable();
}

} // namespace

std::optional<QString> executable(const QString &configured, const QString &vendorPath, const QStringList &searchPaths)
{
    if (!configured.isEmpty())
        return runnable(configured) ? std::optional(QFileInfo(configured).absoluteFilePath()) : std::nullopt;
    if (runnable(vendorPath))
        return vendorPath;
    for (const QString &name : kNamesOnPath) {
        const QString found = QStandardPaths::findExecutable(name, searchPaths);
        if (!found.isEmpty())
            return found;
    }
    return std::nullopt;
}

QString profileFolder()
{
    return QDir(Paths::applicationSupport()).filePath(QStringLiteral("Edge voices"));
}

} // namespace edgelocator
