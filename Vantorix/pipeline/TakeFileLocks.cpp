#include "pipeline/TakeFileLocks.h"

#include "pipeline/TakeFiles.h"

#include "foundation/FileLog.h"

#include "platform/Paths.h"
#include "platform/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QtEndian>
#include <algorithm>

#include <cerrno>
#include <signal.h>

namespace takes {

namespace {

// The take files this process locked; their locks go when they leave the
// folder, and all of them when the process ends normally.
struct TakeLockRegistry {
    QMutex mutex;
    QSet<QString> takes;
    ~TakeLockRegistry()
    {
        for (const QString &take : std::as_const(takes))
            QFile::remove(takeLockPath(take));
    }
};

TakeLockRegistry &takeLockRegistry()
{
    static TakeLockRegistry registry;
    return registry;
}

void releaseGoneLocked(TakeLockRegistry &registry)
{
    for (auto it = registry.takes.begin(); it != registry.takes.end();) {
        if (QFileInfo::exists(*it)) {
            ++it;
        } else {
            QFile::remove(takeLockPath(*it));
            it = registry.takes.erase(it);
        }
    }
}

// The process a lock names still runs (or cannot be told apart from one that does).
bool lockOwnerRuns(const QString &lockPath)
{
    const std::optional<QByteArray> lock = regularfile::readHead(lockPath, 32).bytes;
    if (!lock)
        return true;
    bool ok = false;
    const qint64 pid = lock->split('\n').constFirst().trimmed().toLongLong(&ok);
    if (!ok || pid <= 0)
        return true; // being written, or torn: the take is left to the purge
    if (pid == QCoreApplication::applicationPid())
        return true;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

constexpr qint64 kWavHeaderScan = 1 << 16;

} // namespace

QString takeLockPath(const QString &takePath)
{
    const QFileInfo fi(takePath);
    return fi.path() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".lock");
}

namespace {
const QByteArray kLockOwnerPrefix = QByteArrayLiteral("owner ");
const QByteArray kLockSignedOut = QByteArrayLiteral("signed-out");
} // namespace

void lockTakeFile(const QString &takePath, const std::optional<QString> &owner)
{
    TakeLockRegistry &registry = takeLockRegistry();
    QMutexLocker lock(&registry.mutex);
    releaseGoneLocked(registry);
    QFile file(takeLockPath(takePath));
    // The account goes with the take: a take is only ever sent under it.
    const QByteArray text = QByteArray::number(QCoreApplication::applicationPid()) + '\n'
        + (owner ? kLockOwnerPrefix + owner->toUtf8() : kLockSignedOut) + '\n';
    const bool opened = file.open(QIODevice::WriteOnly | QIODevice::Truncate,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Flushed before it counts: on a full disk the buffered write "succeeds"
    // and only the flush fails. A lock that could not be written whole goes.
    if (!opened || file.write(text) != text.size() || !file.flush()) {
        verboseLog(QStringLiteral("[TakeFileLocks] could not lock %1: %2")
                       .arg(QFileInfo(takePath).fileName(), file.errorString()));
        if (opened) {
            file.close();
            file.remove();
        }
        return;
    }
    file.close();
    Paths::makePrivateFile(file.fileName());
    registry.takes.insert(takePath);
}

std::optional<std::optional<QString>> takeOwner(const QString &takePath)
{
    const std::optional<QByteArray> lock = regularfile::readHead(takeLockPath(takePath), 4096).bytes;
    if (!lock)
        return std::nullopt;
    const QList<QByteArray> lines = lock->split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line == kLockSignedOut)
            return std::optional<QString>();
        if (line.startsWith(kLockOwnerPrefix) && line.size() > kLockOwnerPrefix.size())
            return std::optional<QString>(QString::fromUtf8(line.mid(kLockOwnerPrefix.size())));
    }
    return std::nullopt;
}

void releaseLocksOfGoneTakes()
{
    TakeLockRegistry &registry = takeLockRegistry();
    QMutexLocker lock(&registry.mutex);
    releaseGoneLocked(registry);
}

bool repairWavHeader(const QString &path)
{
    QFile f(path);
    if (!regularfile::isRegular(path) || !f.open(QIODevice::ReadWrite))
        return false;
    const qint64 size = f.size();
    const QByteArray head = f.read(std::min(size, kWavHeaderScan));
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return false;
    qint64 pos = 12;
    int blockAlign = 0;
    while (pos + 8 <= head.size()) {
        const QByteArray id = head.mid(pos, 4);
        const quint32 length = qFromLittleEndian<quint32>(head.constData() + pos + 4);
        if (id == "fmt " && pos + 8 + 14 <= head.size())
            blockAlign = qFromLittleEndian<quint16>(head.constData() + pos + 8 + 12);
        if (id == "data") {
            if (blockAlign <= 0)
                return false;
            const qint64 start = pos + 8;
            const qint64 data = std::min<qint64>((size - start) / blockAlign * blockAlign, 0xFFFFFFF0LL);
            uchar bytes[4];
            qToLittleEndian<quint32>(quint32(start + data - 8), bytes);
            if (!f.seek(4) || f.write(reinterpret_cast<const char *>(bytes), 4) != 4)
                return false;
            qToLittleEndian<quint32>(quint32(data), bytes);
            if (!f.seek(pos + 4) || f.write(reinterpret_cast<const char *>(bytes), 4) != 4)
                return false;
            f.close();
            return start + data == size || f.resize(start + data);
        }
        pos += 8 + qint64(length) + (length & 1);
    }
    return false;
}

QList<OrphanedTake> recoverOrphanedTakes(const QString &directory)
{
    QList<OrphanedTake> found;
    const QDir dir(directory);
    // ".recording_*.wav.lock", matched by hand: a name filter would compile a
    // regular expression at every launch.
    const QLatin1String prefix(".recording_"), suffix(".wav.lock");
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : entries) {
        if (name.size() < prefix.size() + suffix.size() || !name.startsWith(prefix) || !name.endsWith(suffix))
            continue;
        const QString lockPath = dir.filePath(name);
        if (lockOwnerRuns(lockPath))
            continue;
        const QString take = dir.filePath(name.mid(1, name.size() - 6));
        if (QFileInfo(take).isFile()) {
            const bool repaired = repairWavHeader(take);
            const double seconds = repaired ? audioFileDuration(take) : 0;
            verboseLog(QStringLiteral("[TakeFileLocks] %1 was left by a process that ended: %2")
                           .arg(QFileInfo(take).fileName(),
                                repaired ? QStringLiteral("%1 s of audio").arg(seconds, 0, 'f', 1)
                                         : QStringLiteral("not a WAV file")));
            if (repaired)
                found.append({take, seconds, takeOwner(take)});
        }
        QFile::remove(lockPath);
    }
    return found;
}

} // namespace takes
