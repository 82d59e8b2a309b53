#include "pipeline/TakeFileLocks.h"

#include "pipeline/TakeFiles.h"

#include "foundation/FileLog.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QMutexLocker>
#include <QtEndian>
#include <algorithm>
#include <map>
#include <memory>

namespace takes {

namespace {

struct TakeLockRegistry {
    QMutex mutex;
    std::map<QString, std::unique_ptr<QLockFile>> locks; // by take path
};

TakeLockRegistry &takeLockRegistry()
{
    static TakeLockRegistry registry;
    return registry;
}

void releaseGoneLocked(TakeLockRegistry &registry)
{
    for (auto it = registry.locks.begin(); it != registry.locks.end();) {
        if (QFileInfo::exists(it->first))
            ++it;
        else
            it = registry.locks.erase(it); // unlocking removes the lock file
    }
}

constexpr qint64 kWavHeaderScan = 1 << 16;

} // namespace

QString takeLockPath(const QString &takePath)
{
    const QFileInfo fi(takePath);
    return fi.path() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".lock");
}

void lockTakeFile(const QString &takePath)
{
    TakeLockRegistry &registry = takeLockRegistry();
    QMutexLocker lock(&registry.mutex);
    releaseGoneLocked(registry);
    auto file = std::make_unique<QLockFile>(takeLockPath(takePath));
    file->setStaleLockTime(0); // only a dead process makes a lock stale
    if (!file->tryLock(0)) {
        verboseLog(QStringLiteral("[TakeFileLocks] could not lock %1").arg(QFileInfo(takePath).fileName()));
        return;
    }
    Paths::makePrivateFile(takeLockPath(takePath));
    registry.locks[takePath] = std::move(file);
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
    if (!f.open(QIODevice::ReadWrite))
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
    const QStringList locks = dir.entryList({QStringLiteral(".recording_*.wav.lock")}, QDir::Files | QDir::Hidden,
                                            QDir::Name);
    for (const QString &name : locks) {
        const QString lockPath = dir.filePath(name);
        QLockFile lock(lockPath);
        lock.setStaleLockTime(0);
        // Taken only when its process is gone (Qt removes the stale lock).
        if (!lock.tryLock(0))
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
                found.append({take, seconds});
        }
        lock.unlock();
    }
    return found;
}

} // namespace takes
