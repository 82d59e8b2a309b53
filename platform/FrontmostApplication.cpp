#include "platform/FrontmostApplication.h"

#include <QFileInfo>

bool UnavailableFrontmostApplication::isRunning(qint64 pid) const
{
    return pid > 0 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}
