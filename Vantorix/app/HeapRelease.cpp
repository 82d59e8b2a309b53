#include "app/HeapRelease.h"

#include "foundation/FileLog.h"
#include "platform/Clock.h"
#include "shell/Feature.h"

#include <QElapsedTimer>
#include <QThreadPool>

#include <malloc.h>

HeapRelease::Hooks HeapRelease::processHooks()
{
    Hooks hooks;
    hooks.busy = [] { return QThreadPool::globalInstance()->activeThreadCount() > 0; };
    hooks.release = [] {
        QThreadPool::globalInstance()->start([] {
            QElapsedTimer t;
            t.start();
            malloc_trim(0);
            verboseLog(QStringLiteral("[HeapRelease] freed memory handed back in %1 ms").arg(t.elapsed()));
        });
    };
    return hooks;
}

HeapRelease::HeapRelease(Scheduler &scheduler, Hooks hooks) : m_scheduler(scheduler), m_hooks(std::move(hooks)) {}

HeapRelease::~HeapRelease() = default;

void HeapRelease::releaseWhenQuiet()
{
    if (m_waiting)
        return;
    m_waiting = true;
    m_waitedMs = 0;
    m_scheduler.schedule(kSettleMs, &m_context, [this] { check(); });
}

void HeapRelease::check()
{
    m_waitedMs += kSettleMs;
    if (m_hooks.busy && m_hooks.busy() && m_waitedMs < kLongestWaitMs) {
        m_scheduler.schedule(kSettleMs, &m_context, [this] { check(); });
        return;
    }
    m_waiting = false;
    ++m_releases;
    if (m_hooks.release)
        m_hooks.release();
}

namespace wiring {
namespace {
class HeapReleaseFeature : public Feature {
public:
    HeapReleaseFeature() : m_release(Scheduler::shared(), HeapRelease::processHooks()) {}
    QString name() const override { return QStringLiteral("memory at rest"); }
    void start() override { m_release.releaseWhenQuiet(); }
    bool hasSomethingToStop() const override { return false; }

private:
    HeapRelease m_release;
};
} // namespace

std::unique_ptr<Feature> heapReleaseFeature()
{
    return std::make_unique<HeapReleaseFeature>();
}
} // namespace wiring
