#include "localmodels/DaemonScripts.h"

#include "platform/Paths.h"
#include "platform/SaveFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace daemonscripts {

QByteArray scriptText(const QString &resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool writeScript(const QString &resource, const QString &path)
{
    const QByteArray text = scriptText(resource);
    if (text.isEmpty() || !Paths::makePrivateFolder(QFileInfo(path).absolutePath()))
        return false;
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == text)
        return true;
    existing.close();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return savefile::commitWhole(file, text);
}

} // namespace daemonscripts
