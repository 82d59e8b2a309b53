#pragma once
// Figures of this process that the benchmarks report.

#include <QByteArray>
#include <QFile>
#include <cstring>

namespace bench {

// A "kB" field of /proc/self/status ("VmRSS:", "VmHWM:" …), or -1.
inline long statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').first().toLong();
    return -1;
}

} // namespace bench
