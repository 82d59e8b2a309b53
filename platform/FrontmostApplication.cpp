#include "platform/FrontmostApplication.h"

#include <QFileInfo>

#include <atomic>

namespace {
UnavailableFrontmostApplication &unavailable()
{
    static UnavailableFrontmostApplication reader;
    return reader;
}
std::atomic<FrontmostApplication *> &slot()
{
    static std::atomic<FrontmostApplication *> s{nullptr};
    return s;
}
} // namespace

FrontmostApplication &FrontmostApplication::shared()
{
    FrontmostApplication *r = slot().load();
    return r ? *r : unavailable();
}

void FrontmostApplication::installShared(FrontmostApplication *reader) { slot().store(reader); }

bool UnavailableFrontmostApplication::isRunning(qint64 pid) const
{
    return pid > 0 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}
