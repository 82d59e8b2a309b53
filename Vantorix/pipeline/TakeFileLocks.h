#pragma once
// Which take files belong to a running process, and the repair of the ones
// whose process died (killed during the take or while its text was awaited).
//
// A take file "recording_<t>.wav" is locked by the hidden file
// ".recording_<t>.wav.lock" beside it, which holds the process id, for as
// long as the file stays in the takes folder and its process runs. A lock
// whose process is gone marks an orphaned take: its WAV header (written with zero lengths until the file is
// closed) is rebuilt from the length of its data.

#include <QList>
#include <QString>

#include <optional>

namespace takes {

// Locks the take file for this process, naming the account that records it
// (none: signed out). Locks of take files that left the folder (sent, kept,
// deleted) are let go at the same time.
void lockTakeFile(const QString &takePath, const std::optional<QString> &owner = std::nullopt);
// The account a take was recorded under, as its lock names it: none when it
// has no readable lock (the caller decides), an empty optional inside when
// it was recorded signed out.
std::optional<std::optional<QString>> takeOwner(const QString &takePath);
// Lets go of every lock of this process whose take file is gone.
void releaseLocksOfGoneTakes();

// The path of the lock of a take file.
QString takeLockPath(const QString &takePath);

// Sets the RIFF and data lengths of a WAV file from the bytes it holds (a
// trailing partial frame is cut). False when the file is no WAV file.
bool repairWavHeader(const QString &path);

struct OrphanedTake {
    QString path;
    double seconds = 0;
    std::optional<std::optional<QString>> owner; // as takeOwner() reads it
};
// The take files of `directory` whose process died, repaired, oldest first;
// their locks are gone. Take files of running processes and take files
// without a lock (left by a run that ended normally) are not touched.
QList<OrphanedTake> recoverOrphanedTakes(const QString &directory);

} // namespace takes
