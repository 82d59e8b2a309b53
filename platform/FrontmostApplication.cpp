#include "platform/FrontmostApplication.h"

#include <QFileInfo>

#include "platform/InstalledInstance.h"

namespace {
UnavailableFrontmostApplication &unavailable()
{
    static UnavailableFrontmostApplication reader;
    return reader;
}
} // namespace

FrontmostApplication &FrontmostApplication::shared()
{
    FrontmostApplication *r = installedInstance<FrontmostApplication>().load();
    return r ? *r : unavailable();
}

void FrontmostApplication::installShared(FrontmostApplication *reader)
{
    installedInstance<FrontmostApplication>().store(reader);
}

bool UnavailableFrontmostApplication::isRunning(qint64 pid) const
{
    return pid > 0 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}
