#pragma once
// How many sockets this process has open (an X connection, a bus's
// connection …), as /proc/self/fd lists them.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstring>

#include <unistd.h>

namespace testsupport {

inline int openSockets()
{
    int sockets = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[64] = {};
        const QByteArray path = QFile::encodeName(fds.filePath(fd));
        if (::readlink(path.constData(), target, sizeof target - 1) > 0 && std::strncmp(target, "socket:", 7) == 0)
            ++sockets;
    }
    return sockets;
}

} // namespace testsupport
