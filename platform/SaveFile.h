#pragma once
// Writing a file whole or not at all. QSaveFile keeps the old file when a
// write fails as it is made, but a buffered write that fails when it is
// flushed (a full disk) still replaces the old file with the cut one on
// commit(); this flushes first and gives up the new file on any error.

#include <QByteArray>
#include <QString>

class QSaveFile;

namespace savefile {

// Writes bytes to the opened file and commits it: true only when every byte
// was written and the new file replaced the old one; else the old file stays
// and, when asked, error holds the system's reason (a full disk, …).
bool commitWhole(QSaveFile &file, const QByteArray &bytes, QString *error = nullptr);

} // namespace savefile
