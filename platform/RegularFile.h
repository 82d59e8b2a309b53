#pragma once
// Reading a file the program did not make itself: its settings, stores and
// caches, a take, a file the user copied. Only a regular file is opened, and
// never in a way that waits: a FIFO, a socket or a device in its place (a link
// to /dev/zero, a named pipe nobody writes to) is refused before it is opened,
// and again from the opened handle, so a file swapped in between is refused
// too. A link to a regular file is followed. A file larger than the caller's
// limit is refused, also one that grows past it while it is read. The
// program's own resources (":/…") are read as they are. Callable from any
// thread; nothing is kept.

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <limits>
#include <optional>

class QFile;

namespace regularfile {

enum class Refusal {
    None,
    Missing, // nothing at the path
    NotRegular, // a folder, a FIFO, a socket or a device
    TooLarge, // past the caller's limit
    Unreadable, // the system refused it (permissions, an input/output error …)
};

struct Read {
    std::optional<QByteArray> bytes; // the whole file, when it was read
    Refusal refusal = Refusal::None;
    QString reason; // for the log: "a FIFO, not a regular file", "larger than 1048576 bytes" …

    explicit operator bool() const { return bytes.has_value(); }
};

// No limit of size, for a file that is streamed rather than held.
inline constexpr qint64 kAnySize = std::numeric_limits<qint64>::max() - 1;

// The whole file, at most maxBytes long.
Read read(const QString &path, qint64 maxBytes);

// The file's first bytes (at most `bytes` of them), whatever its size.
Read readHead(const QString &path, qint64 bytes);

// Opens the file for reading (the handle is the QFile's, which closes it),
// when it is a regular file of at most maxBytes; the QFile then reads, seeks
// and reports its size as usual. Else false and, when asked, why.
bool open(QFile &file, const QString &path, qint64 maxBytes, Read *refused = nullptr);

// Whether the path names a regular file (links followed), without opening it.
bool isRegular(const QString &path);

// Moves what could not be read out of the way, so that the next write does
// not replace it unseen: "name.unreadable-<yyyyMMdd-HHmmss>.json" beside it
// (a link moves as the link). Logs one line, "[<tag>] <path> cannot be read
// (<why>); kept as <new path>". Returns the new path, or none when it could
// not be moved.
std::optional<QString> setAside(const QString &path, const QString &why, const QString &tag);

} // namespace regularfile

Q_DECLARE_METATYPE(regularfile::Refusal)
