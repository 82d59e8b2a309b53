#include "platform/linux/SonameLibrary.h"

#include "platform/PlatformLogging.h"

#include <dlfcn.h>

SonameLibrary::SonameLibrary(const char *soname, QString what)
    : m_soname(QString::fromLocal8Bit(soname)), m_what(std::move(what))
{
    m_handle = ::dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
    if (!m_handle) {
        const char *why = ::dlerror();
        m_openError = why ? QString::fromLocal8Bit(why) : m_soname;
    }
    // When each library is first needed shows in the verbose log.
    qCInfo(lcPlatform).noquote() << "[SonameLibrary]" << m_soname << (m_handle ? "opened" : "could not be opened");
}

void *SonameLibrary::symbol(const char *name)
{
    if (!m_handle)
        return nullptr;
    void *found = ::dlsym(m_handle, name);
    if (!found && m_missing.isEmpty())
        m_missing = QString::fromLatin1(name);
    return found;
}

QString SonameLibrary::reason() const
{
    if (!m_handle)
        return m_openError;
    if (!m_missing.isEmpty())
        return QStringLiteral("%1 lacks a function this program needs (%2)").arg(m_soname, m_missing);
    return {};
}

QString SonameLibrary::error() const
{
    if (!m_handle)
        return QStringLiteral("%1 could not be loaded: %2").arg(m_what, m_openError);
    if (!m_missing.isEmpty())
        return QStringLiteral("%1 lacks a function this program needs (%2)").arg(m_what, m_missing);
    return {};
}
