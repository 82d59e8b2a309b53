#include "foundation/DetachedTask.h"

#include "foundation/FileLog.h"

#include <exception>

namespace {

QCoro::Task<void> guarded(QCoro::Task<void> task, QString tag)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        if (verboseLoggingEnabled())
            verboseLog(tag + QStringLiteral(" failed: ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        if (verboseLoggingEnabled())
            verboseLog(tag + QStringLiteral(" failed"));
    }
}

} // namespace

void startDetached(QCoro::Task<void> task, const QString &tag)
{
    guarded(std::move(task), tag);
}
