#include "platform/linux/ProcLoopbackListeners.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

QByteArray readProcFile(const QString &path)
{
    // /proc files report no size: read to the end, bounded.
    return regularfile::readHead(path, 4 * 1024 * 1024).bytes.value_or(QByteArray());
}

// "0100007F" (IPv4) or 32 hex digits (IPv6), as the kernel prints them.
bool loopbackOrAny(const QByteArray &hexAddress)
{
    if (hexAddress.size() == 8) {
        if (hexAddress == "00000000")
            return true;
        // Little-endian words: 127.x.y.z ends with "7F".
        return hexAddress.endsWith("7F");
    }
    if (hexAddress.size() == 32) {
        static const QByteArray any(32, '0');
        static const QByteArray loop6 = QByteArray(24, '0') + "01000000";
        // IPv4-mapped 127.x.y.z: ::ffff:7f..
        static const QByteArray mappedPrefix = QByteArray(16, '0') + "FFFF0000";
        return hexAddress == any || hexAddress == loop6
            || (hexAddress.startsWith(mappedPrefix) && hexAddress.endsWith("7F"));
    }
    return false;
}

} // namespace

ProcLoopbackListeners::ProcLoopbackListeners(QString procRoot) : m_proc(std::move(procRoot)) {}

QSet<quint64> ProcLoopbackListeners::listeningInodes(const QByteArray &table, quint16 port)
{
    QSet<quint64> inodes;
    const QList<QByteArray> lines = table.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines.at(i).simplified().split(' ');
        // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode
        if (f.size() < 10 || f.at(3) != "0A")
            continue;
        const QList<QByteArray> local = f.at(1).split(':');
        if (local.size() != 2)
            continue;
        bool ok = false;
        const uint localPort = local.at(1).toUInt(&ok, 16);
        if (!ok || localPort != port || !loopbackOrAny(local.at(0).toUpper()))
            continue;
        const quint64 inode = f.at(9).toULongLong(&ok);
        if (ok && inode != 0)
            inodes.insert(inode);
    }
    return inodes;
}

qint64 ProcLoopbackListeners::processGroupOfStat(const QByteArray &stat)
{
    // "pid (comm) state ppid pgrp …": the name may hold spaces and brackets,
    // so the fields are counted after its last ')'.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> f = stat.mid(close + 1).simplified().split(' ');
    if (f.size() < 3)
        return -1;
    bool ok = false;
    const qint64 group = f.at(2).toLongLong(&ok);
    return ok ? group : -1;
}

QStringList ProcLoopbackListeners::processFoldersOfGroup(qint64 processGroup) const
{
    QStringList folders;
    const QStringList pids = QDir(m_proc).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        bool numeric = false;
        pid.toLongLong(&numeric);
        if (!numeric)
            continue;
        const QString base = m_proc + QLatin1Char('/') + pid;
        if (processGroupOfStat(readProcFile(base + QStringLiteral("/stat"))) == processGroup)
            folders << base;
    }
    return folders;
}

bool ProcLoopbackListeners::heldByProcessGroup(quint16 port, qint64 processGroup) const
{
    QSet<quint64> inodes = listeningInodes(readProcFile(m_proc + QStringLiteral("/net/tcp")), port);
    inodes.unite(listeningInodes(readProcFile(m_proc + QStringLiteral("/net/tcp6")), port));
    if (inodes.isEmpty())
        return false;
    // A listening port has one socket unless its owners share it on purpose
    // (SO_REUSEPORT, same user), so looking in the group's processes is enough.
    for (const QString &base : processFoldersOfGroup(processGroup)) {
        const QString fdFolder = base + QStringLiteral("/fd");
        const QStringList fds = QDir(fdFolder).entryList(QDir::System | QDir::NoDotAndDotDot);
        for (const QString &fd : fds) {
            char buffer[64];
            const QByteArray path = QFile::encodeName(fdFolder + QLatin1Char('/') + fd);
            const ssize_t n = ::readlink(path.constData(), buffer, sizeof buffer - 1);
            if (n <= 0)
                continue;
            const QString name = QString::fromLatin1(buffer, n);
            if (!name.startsWith(QStringLiteral("socket:[")))
                continue;
            if (inodes.contains(name.mid(8, name.size() - 9).toULongLong()))
                return true;
        }
    }
    return false;
}

bool ProcLoopbackListeners::isListened(quint16 port) const
{
    return !listeningInodes(readProcFile(m_proc + QStringLiteral("/net/tcp")), port).isEmpty()
        || !listeningInodes(readProcFile(m_proc + QStringLiteral("/net/tcp6")), port).isEmpty();
}

bool ProcLoopbackListeners::groupRuns(qint64 processGroup, const QByteArray &commandPart) const
{
    if (processGroup <= 1)
        return false;
    for (const QString &base : processFoldersOfGroup(processGroup)) {
        // The folder of a process belongs to the user it runs as.
        if (QFileInfo(base).ownerId() != ::getuid())
            continue;
        QByteArray commandLine = readProcFile(base + QStringLiteral("/cmdline"));
        commandLine.replace('\0', ' ');
        if (commandLine.contains(commandPart))
            return true;
    }
    return false;
}
