#pragma once
// Who listens on a loopback TCP port: before a secret goes to a local server,
// the caller makes sure the socket belongs to the process group it started,
// not to whatever program bound the port first. And whether a process group
// left by an earlier run still runs a given program, so that only that group
// is ended.
//
// Implementations: memory/MemoryLoopbackListeners (the listeners a test
// declares) and linux/ProcLoopbackListeners (/proc/net/tcp{,6} and the
// sockets in /proc/<pid>/fd). The Linux one reads the file system: call it
// off the GUI thread.

#include <QByteArray>
#include <QtGlobal>

class LoopbackListeners {
public:
    virtual ~LoopbackListeners() = default;
    // True when a process of the group listens on the port on the loopback
    // (or every) address.
    virtual bool heldByProcessGroup(quint16 port, qint64 processGroup) const = 0;
    // True when any process listens on the port on the loopback (or every) address.
    virtual bool isListened(quint16 port) const = 0;
    // True when a process of the group belongs to this user and has the text
    // in its command line.
    virtual bool groupRuns(qint64 processGroup, const QByteArray &commandPart) const = 0;
};
