#include "platform/UrlOpener.h"

#include <atomic>

namespace {
UnavailableUrlOpener g_unavailable;
std::atomic<UrlOpener *> g_shared{nullptr};
}

UrlOpener &UrlOpener::shared()
{
    UrlOpener *p = g_shared.load();
    return p ? *p : g_unavailable;
}

void UrlOpener::installShared(UrlOpener *instance) { g_shared.store(instance); }
