#include "platform/InputEventMonitor.h"

#include <atomic>

namespace {
std::atomic<InputEventMonitor *> &slot()
{
    static std::atomic<InputEventMonitor *> s{nullptr};
    return s;
}
} // namespace

InputEventMonitor &InputEventMonitor::shared()
{
    static UnavailableInputEventMonitor unavailable;
    InputEventMonitor *m = slot().load();
    return m ? *m : unavailable;
}

void InputEventMonitor::installShared(InputEventMonitor *monitor) { slot().store(monitor); }

InputEventMonitor *InputEventMonitor::installed()
{
    return slot().load();
}
