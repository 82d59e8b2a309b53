#include "platform/UserNotificationCenter.h"

#include "platform/InstalledInstance.h"

namespace {
UnavailableUserNotificationCenter g_unavailableUserNotificationCenter;
}

UserNotificationCenter &UserNotificationCenter::shared()
{
    UserNotificationCenter *c = installedInstance<UserNotificationCenter>().load();
    return c ? *c : g_unavailableUserNotificationCenter;
}

void UserNotificationCenter::installShared(UserNotificationCenter *center)
{
    installedInstance<UserNotificationCenter>() = center;
}
