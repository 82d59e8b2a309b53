#include "platform/UserNotificationCenter.h"

#include <atomic>

namespace {
UnavailableUserNotificationCenter g_unavailable;
std::atomic<UserNotificationCenter *> g_shared{nullptr};
}

UserNotificationCenter &UserNotificationCenter::shared()
{
    UserNotificationCenter *c = g_shared.load();
    return c ? *c : g_unavailable;
}

void UserNotificationCenter::installShared(UserNotificationCenter *center)
{
    g_shared = center;
}
