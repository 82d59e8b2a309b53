#include "platform/SystemControl.h"

#include "platform/InstalledInstance.h"

SystemControl &SystemControl::shared()
{
    static UnavailableSystemControl unavailable;
    SystemControl *c = installedInstance<SystemControl>().load();
    return c ? *c : unavailable;
}

void SystemControl::installShared(SystemControl *control)
{
    installedInstance<SystemControl>().store(control);
}
