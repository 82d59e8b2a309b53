#include "calls/AudioProcesses.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace audioprocesses {

std::optional<qint64> procParent(qint64 pid)
{
    if (pid <= 0)
        return std::nullopt;
    const std::optional<QByteArray> stat = regularfile::readHead(QStringLiteral("/proc/%1/stat").arg(pid), 4096).bytes;
    if (!stat)
        return std::nullopt;
    const QByteArray &line = *stat;
    // "pid (comm) state ppid …": the name may hold spaces and brackets, so read after the last ')'.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 2)
        return std::nullopt;
    bool ok = false;
    const qint64 parent = fields.at(1).toLongLong(&ok);
    if (!ok || parent < 2)
        return std::nullopt;
    return parent;
}

QString programName(qint64 pid)
{
    if (pid <= 0)
        return {};
    // A program replaced on disk while it runs reads "<path> (deleted)".
    QString file = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    if (file.endsWith(QLatin1String(" (deleted)")))
        file.chop(10);
    return QFileInfo(file).fileName();
}

QString knownIdentity(const QString &identity)
{
    // Program names and desktop ids of call programs on Linux -> the
    // identities the recorder's platform table uses.
    static const QHash<QString, QString> table{
        {QStringLiteral("zoom"), QStringLiteral("us.zoom.xos")},
        {QStringLiteral("us.zoom.Zoom"), QStringLiteral("us.zoom.xos")},
        {QStringLiteral("Zoom"), QStringLiteral("us.zoom.xos")},
        {QStringLiteral("teams"), QStringLiteral("com.microsoft.teams2")},
        {QStringLiteral("teams-for-linux"), QStringLiteral("com.microsoft.teams2")},
        {QStringLiteral("com.microsoft.Teams"), QStringLiteral("com.microsoft.teams2")},
        {QStringLiteral("webex"), QStringLiteral("Cisco-Systems.Spark")},
        {QStringLiteral("CiscoCollabHost"), QStringLiteral("Cisco-Systems.Spark")},
    };
    return table.value(identity, identity);
}

bool processMatches(qint64 pid, const QString &identity, const Target &target, const ParentLookup &parent)
{
    if (pid == target.pid)
        return true;
    const QString own = identity.toLower();
    const QString wanted = target.identity.toLower();
    if (!wanted.isEmpty() && (own == wanted || own.startsWith(wanted + QLatin1Char('.'))))
        return true;
    std::optional<qint64> ancestor = parent ? parent(pid) : std::nullopt;
    for (int looked = 1; ancestor && looked <= kMostAncestors; ++looked) {
        if (*ancestor == target.pid)
            return true;
        ancestor = parent(*ancestor);
    }
    return false;
}

QList<CallAudio::Process> matchingProcesses(const QList<CallAudio::Process> &processes,
                                            const std::optional<Target> &target, const ParentLookup &parent)
{
    QList<CallAudio::Process> out;
    if (!target)
        return out;
    for (const auto &p : processes)
        if (processMatches(p.pid, knownIdentity(p.identity), *target, parent))
            out.append(p);
    return out;
}

QList<Target> applicationsUsingMicrophone(const QList<CallAudio::Process> &processes, qint64 ownPid)
{
    QList<Target> out;
    for (const auto &p : processes) {
        if (!p.runningInput || p.pid == ownPid || p.pid < 0)
            continue;
        bool seen = false;
        for (const auto &t : out)
            seen = seen || t.pid == p.pid;
        if (!seen)
            out.append(Target{p.pid, knownIdentity(p.identity)});
    }
    return out;
}

} // namespace audioprocesses
