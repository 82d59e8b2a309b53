#include "platform/UrlOpener.h"

#include "platform/InstalledInstance.h"

namespace {
UnavailableUrlOpener g_unavailableUrlOpener;
}

UrlOpener &UrlOpener::shared()
{
    UrlOpener *p = installedInstance<UrlOpener>().load();
    return p ? *p : g_unavailableUrlOpener;
}

void UrlOpener::installShared(UrlOpener *instance)
{
    installedInstance<UrlOpener>().store(instance);
}
