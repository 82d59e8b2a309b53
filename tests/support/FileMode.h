#pragma once
// A file's permission bits as the file system holds them (0600 …), or -1 when
// it does not exist.

#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace testsupport {

inline int fileMode(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

} // namespace testsupport
