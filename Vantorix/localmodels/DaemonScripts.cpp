#include "localmodels/DaemonScripts.h"

#include "platform/Paths.h"
#include "platform/SaveFile.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace daemonscripts {

QByteArray scriptText(const QString &resource)
{
    return regularfile::read(resource, 16 * 1024 * 1024).bytes.value_or(QByteArray());
}

bool writeScript(const QString &resource, const QString &path)
{
    const QByteArray text = scriptText(resource);
    if (text.isEmpty() || !Paths::makePrivateFolder(QFileInfo(path).absolutePath()))
        return false;
    if (regularfile::read(path, text.size()).bytes == text)
        return true;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return savefile::commitWhole(file, text);
}

} // namespace daemonscripts
