#include "insertion/BrowserPage.h"

#include "insertion/AppClassification.h"
#include "screencontext/core/NormalizedHost.h"

namespace browserpage {

QCoro::Task<std::optional<QString>> host(Accessibility &accessibility, ElementRef element, RunningApplication app)
{
    if (!element || !classification::isWebBrowser(app))
        co_return std::nullopt;
    const std::optional<QString> url = co_await accessibility.documentURL(element);
    co_return normalizedHost(url);
}

QCoro::Task<std::optional<QString>> frontmostHost(Accessibility &accessibility,
                                                  const FrontmostApplication &applications, qint64 ownPid)
{
    const std::optional<RunningApplication> front = applications.frontmost();
    if (!front || front->pid == ownPid || !classification::isWebBrowser(*front))
        co_return std::nullopt;
    const std::optional<FocusedElement> found = co_await accessibility.focusedElement(front->pid, 300);
    if (!found || !found->element)
        co_return std::nullopt;
    co_return co_await host(accessibility, found->element, *front);
}

QCoro::Task<std::optional<QString>> focusedDocumentURL(Accessibility &accessibility, qint64 pid, int timeoutMs)
{
    const std::optional<FocusedElement> found = co_await accessibility.focusedElement(pid, timeoutMs);
    if (!found || !found->element)
        co_return std::nullopt;
    co_return co_await accessibility.documentURL(found->element);
}

} // namespace browserpage
