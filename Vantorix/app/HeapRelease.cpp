#include "app/HeapRelease.h"
#include "app/AppServices.h"

#include "app/TrayWiring.h"
#include "app/FeatureContext.h"
#include "foundation/FileLog.h"
#include "pipeline/ContentViewModel.h"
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
    HeapReleaseFeature(Scheduler &scheduler, TrayDictation &dictation)
        : m_dictation(dictation), m_release(scheduler, HeapRelease::processHooks())
    {}
    QString name() const override { return QStringLiteral("memory at rest"); }
    void start() override
    {
        m_release.releaseWhenQuiet();
        // A take's buffers, answers and insertion are freed on the threads
        // that made them: released again once each take's work is done.
        if (ContentViewModel *viewModel = m_dictation.viewModel())
            QObject::connect(viewModel, &ContentViewModel::transcriptionCompleted, &m_receiver,
                             [this] { m_release.releaseWhenQuiet(); });
    }
    bool hasSomethingToStop() const override { return false; }

private:
    TrayDictation &m_dictation;
    HeapRelease m_release;
    QObject m_receiver;
};
} // namespace

std::unique_ptr<Feature> heapReleaseFeature(const FeatureContext &context)
{
    return std::make_unique<HeapReleaseFeature>(context.scheduler, context.dictation);
}
} // namespace wiring
