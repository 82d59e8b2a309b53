#include "platform/desktop/linux/ModuleLoader.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

std::unique_ptr<QLibrary> ModuleLoader::loadFirst(const QStringList &files, QString *error, const Check &check)
{
    QStringList reasons;
    for (const QString &file : files) {
        if (!QFileInfo::exists(file)) {
            reasons << QStringLiteral("%1: no such file").arg(file);
            continue;
        }
        if (const QString refused = untrustedReason(file); !refused.isEmpty()) {
            reasons << refused;
            continue;
        }
        auto library = std::make_unique<QLibrary>(file);
        if (!library->load()) {
            reasons << library->errorString();
            continue;
        }
        if (check) {
            if (const QString unusable = check(*library, file); !unusable.isEmpty()) {
                reasons << unusable;
                continue;
            }
        }
        error->clear();
        return library;
    }
    *error = reasons.isEmpty() ? QStringLiteral("no module file given") : reasons.join(QStringLiteral("; "));
    return nullptr;
}

QString ModuleLoader::untrustedReason(const QString &file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return QStringLiteral("%1: cannot be read").arg(file);
    // Code loaded into the program is the user's own (or the system's), and
    // nobody else may change it.
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return QStringLiteral("%1: refused, another user owns it").arg(file);
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("%1: refused, other users can write it").arg(file);
    return {};
}
