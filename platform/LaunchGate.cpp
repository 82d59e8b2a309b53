#include "platform/LaunchGate.h"

#include <mutex>
#include <vector>

namespace launchgate {
namespace {

std::mutex &gateMutex()
{
    static std::mutex m;
    return m;
}

bool held = false;
std::vector<std::function<void()>> waiting;

} // namespace

void hold()
{
    const std::lock_guard lock(gateMutex());
    held = true;
}

void release()
{
    std::vector<std::function<void()>> work;
    {
        const std::lock_guard lock(gateMutex());
        held = false;
        work.swap(waiting);
    }
    for (const auto &w : work)
        w();
}

void afterLaunch(std::function<void()> work)
{
    {
        const std::lock_guard lock(gateMutex());
        if (held) {
            waiting.push_back(std::move(work));
            return;
        }
    }
    work();
}

} // namespace launchgate
