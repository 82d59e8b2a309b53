#include "platform/desktop/InputEventMonitor.h"

#include "platform/InstalledInstance.h"

InputEventMonitor &InputEventMonitor::shared()
{
    static UnavailableInputEventMonitor unavailable;
    InputEventMonitor *m = installedInstance<InputEventMonitor>().load();
    return m ? *m : unavailable;
}

void InputEventMonitor::installShared(InputEventMonitor *monitor)
{
    installedInstance<InputEventMonitor>().store(monitor);
}

InputEventMonitor *InputEventMonitor::installed()
{
    return installedInstance<InputEventMonitor>().load();
}
