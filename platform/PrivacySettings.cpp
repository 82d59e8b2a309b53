#include "platform/PrivacySettings.h"

#include <atomic>

namespace {
UnavailablePrivacySettings g_unavailable;
std::atomic<PrivacySettings *> g_shared{nullptr};
}

PrivacySettings &PrivacySettings::shared()
{
    PrivacySettings *p = g_shared.load();
    return p ? *p : g_unavailable;
}

void PrivacySettings::installShared(PrivacySettings *instance) { g_shared.store(instance); }
