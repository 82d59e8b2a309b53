#include "app/PipelineFloatingBar.h"

#include "app/FloatingBarWiring.h"
#include "app/ServiceWiring.h"

#include "floatingbar/FloatingBarStatus.h"
#include "floatingbar/TakeFlash.h"
#include "floatingbar/views/RecordingWindow.h"

namespace {
wiring::FloatingSurfaces *surfacesOf(const std::function<wiring::DictationShell *()> &pipeline)
{
    wiring::DictationShell *d = pipeline ? pipeline() : nullptr;
    return d ? d->surfaces.get() : nullptr;
}
}

PipelineFloatingBar::PipelineFloatingBar(std::function<wiring::DictationShell *()> pipeline)
    : m_pipeline(std::move(pipeline))
{}

void PipelineFloatingBar::showBar()
{
    if (wiring::FloatingSurfaces *s = surfacesOf(m_pipeline))
        s->showBar();
    else
        shellroles::logNotAvailable(QStringLiteral("floating bar"));
}

void PipelineFloatingBar::close()
{
    if (wiring::FloatingSurfaces *s = surfacesOf(m_pipeline); s && s->bar)
        s->bar->hide();
}

bool PipelineFloatingBar::exists() const
{
    wiring::FloatingSurfaces *s = surfacesOf(m_pipeline);
    return s && s->bar;
}

void PipelineFloatingBar::flashLimitReached()
{
    if (wiring::FloatingSurfaces *s = surfacesOf(m_pipeline))
        s->status->flash(TakeFlash::LimitReached);
    else
        shellroles::logNotAvailable(QStringLiteral("floating bar flash"));
}

void PipelineFloatingBar::refresh()
{
    if (wiring::FloatingSurfaces *s = surfacesOf(m_pipeline))
        s->status->refresh();
}

void PipelineFloatingBar::showDemo(double seconds)
{
    if (wiring::FloatingSurfaces *s = surfacesOf(m_pipeline))
        s->status->showDemo(seconds);
    else
        shellroles::logNotAvailable(QStringLiteral("floating bar demo"));
}
