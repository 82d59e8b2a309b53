#include "platform/desktop/Pasteboard.h"

#include "platform/InstalledInstance.h"
#include "platform/desktop/ProcessPasteboard.h"

Pasteboard &Pasteboard::shared()
{
    static ProcessPasteboard fallback;
    Pasteboard *p = installedInstance<Pasteboard>().load();
    return p ? *p : fallback;
}

void Pasteboard::installShared(Pasteboard *pasteboard)
{
    installedInstance<Pasteboard>().store(pasteboard);
}
