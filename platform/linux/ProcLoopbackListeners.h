#pragma once
// Loopback listeners as the kernel lists them: the listening sockets of a
// port in /proc/net/tcp and /proc/net/tcp6 (by inode), and the processes
// whose /proc/<pid>/fd hold those sockets, with their process group from
// /proc/<pid>/stat; a group's command lines from /proc/<pid>/cmdline. Blocking
// file reads: call off the GUI thread.

#include "platform/LoopbackListeners.h"

#include <QSet>
#include <QString>
#include <QStringList>

class ProcLoopbackListeners : public LoopbackListeners {
public:
    explicit ProcLoopbackListeners(QString procRoot = QStringLiteral("/proc"));
    bool heldByProcessGroup(quint16 port, qint64 processGroup) const override;
    bool isListened(quint16 port) const override;
    bool groupRuns(qint64 processGroup, const QByteArray &commandPart) const override;

    // The inodes of sockets listening on the port on a loopback or wildcard
    // address, from the text of /proc/net/tcp or tcp6.
    static QSet<quint64> listeningInodes(const QByteArray &table, quint16 port);
    // The process group in the text of /proc/<pid>/stat; -1 when unreadable.
    static qint64 processGroupOfStat(const QByteArray &stat);

private:
    // /proc/<pid> of every process in the group.
    QStringList processFoldersOfGroup(qint64 processGroup) const;

    QString m_proc;
};
