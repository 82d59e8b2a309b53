#include "platform/desktop/PointerClicks.h"

#include "platform/InstalledInstance.h"

PointerClicks &PointerClicks::shared()
{
    static UnavailablePointerClicks unavailable;
    PointerClicks *p = installedInstance<PointerClicks>().load();
    return p ? *p : unavailable;
}

void PointerClicks::installShared(PointerClicks *clicks)
{
    installedInstance<PointerClicks>().store(clicks);
}
