#include "app/PipelineNavigation.h"

#include "app/ServiceWiring.h"

#include "desktop/DesktopNavigation.h"
#include "shell/ShellRoles.h"

PipelineNavigation::PipelineNavigation(std::function<wiring::DictationShell *()> pipeline)
    : m_pipeline(std::move(pipeline))
{}

void PipelineNavigation::open(AppTab tab, PageRequest request)
{
    wiring::DictationShell *d = m_pipeline ? m_pipeline() : nullptr;
    if (d && d->navigation)
        d->navigation->open(tab, std::move(request));
    else
        shellroles::logNotAvailable(QStringLiteral("desktop pages"));
}
