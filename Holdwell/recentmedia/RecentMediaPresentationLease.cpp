#include "Holdwell/recentmedia/RecentMediaPresentationLease.h"

#include "platform/Paths.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

RecentMediaPresentationLease::RecentMediaPresentationLease(const QString &path) : m_path(path) {}

RecentMediaPresentationLease::~RecentMediaPresentationLease()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
    m_owner = false;
}

RecentMediaPresentationLease::Result RecentMediaPresentationLease::acquire()
{
    if (m_owner)
        return {Outcome::Owner, {}};
    if (m_descriptor < 0) {
        // The shared history is the user's alone: its folder is user-only.
        QString error;
        if (!Paths::makePrivateFolder(QFileInfo(m_path).absolutePath(), &error))
            return {Outcome::Failed, error};
        const QByteArray native = QFile::encodeName(m_path);
        m_descriptor = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_descriptor < 0) {
            const int code = errno ? errno : EIO;
            return {Outcome::Failed, QString::fromLocal8Bit(std::strerror(code))};
        }
    }
    if (::flock(m_descriptor, LOCK_EX | LOCK_NB) == 0) {
        m_owner = true;
        return {Outcome::Owner, {}};
    }
    const int code = errno;
    if (code == EWOULDBLOCK || code == EAGAIN)
        return {Outcome::HeldElsewhere, {}};
    return {Outcome::Failed, QString::fromLocal8Bit(std::strerror(code ? code : EIO))};
}
