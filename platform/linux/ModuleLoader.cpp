#include "platform/linux/ModuleLoader.h"

#include "platform/PlatformLogging.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

ModuleLoader::ModuleLoader(QStringList files, QString tag, QString unavailable, Check check)
    : m_files(std::move(files)), m_tag(std::move(tag)), m_unavailable(std::move(unavailable)), m_check(std::move(check))
{}

QLibrary *ModuleLoader::library()
{
    std::lock_guard lock(m_mutex);
    if (!m_tried)
        load();
    return m_library.get();
}

void *ModuleLoader::resolve(const char *symbol)
{
    std::lock_guard lock(m_mutex);
    if (!m_tried)
        load();
    if (!m_library)
        return nullptr;
    void *found = reinterpret_cast<void *>(m_library->resolve(symbol));
    if (!found && m_error.isEmpty()) {
        m_error = QStringLiteral("%1: no %2 in it").arg(m_library->fileName(), QLatin1String(symbol));
        qCWarning(lcPlatform).noquote() << m_tag << m_error;
    }
    return found;
}

bool ModuleLoader::isLoaded() const
{
    std::lock_guard lock(m_mutex);
    return m_library != nullptr;
}

QString ModuleLoader::error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

void ModuleLoader::load()
{
    m_tried = true;
    QStringList reasons;
    for (const QString &file : m_files) {
        if (!QFileInfo::exists(file)) {
            reasons << QStringLiteral("%1: no such file").arg(file);
            continue;
        }
        if (const QString refused = untrustedReason(file); !refused.isEmpty()) {
            reasons << refused;
            continue;
        }
        // A library passed over stays loaded when its QLibrary goes.
        auto library = std::make_unique<QLibrary>(file);
        if (!library->load()) {
            reasons << library->errorString();
            continue;
        }
        if (m_check) {
            if (const QString unusable = m_check(*library, file); !unusable.isEmpty()) {
                reasons << unusable;
                continue;
            }
        }
        m_library = std::move(library);
        return;
    }
    m_error = reasons.isEmpty() ? QStringLiteral("no module file given") : reasons.join(QStringLiteral("; "));
    qCWarning(lcPlatform).noquote() << m_tag << m_unavailable << m_error;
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
