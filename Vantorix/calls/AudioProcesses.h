#pragma once
// Which audio processes belong to a call application, and which applications
// use the microphone now. A process belongs to the target when it is the
// target, when its identity is the target's or a dotted child of it, or when
// the target is one of its first eight ancestors.
//
// Identities are the sound server's (a desktop id, else the program's name);
// one table maps the names of known call programs on Linux to the identity
// the recorder's platform table knows.

#include "platform/audio/CallAudio.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace audioprocesses {

constexpr int kMostAncestors = 8;

// What a capture records: the call application's process and identity.
struct Target {
    qint64 pid = -1;
    QString identity;
    friend bool operator==(const Target &, const Target &) = default;
};

// A process's parent; none when it cannot be found or is below 2.
using ParentLookup = std::function<std::optional<qint64>(qint64 pid)>;
// Reads /proc/<pid>/stat.
std::optional<qint64> procParent(qint64 pid);
// The file name of the process's program (/proc/<pid>/exe: "zoom" for
// /opt/zoom/zoom); empty when it cannot be read.
QString programName(qint64 pid);

// The identity a Linux program's name or desktop id stands for (the name
// itself when the table has none).
QString knownIdentity(const QString &identity);

bool processMatches(qint64 pid, const QString &identity, const Target &target, const ParentLookup &parent);

// The processes of the list that belong to the target; none without one.
QList<CallAudio::Process> matchingProcesses(const QList<CallAudio::Process> &processes,
                                            const std::optional<Target> &target, const ParentLookup &parent);

// The applications (one per process id, in the list's order) other than this
// program's process that record from a microphone now.
QList<Target> applicationsUsingMicrophone(const QList<CallAudio::Process> &processes, qint64 ownPid);

} // namespace audioprocesses
