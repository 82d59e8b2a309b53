#pragma once
// The instance of an interface that the program's wiring installs, for the few
// callers that still ask for it by type. One slot per interface.

#include <atomic>

template<class Interface>
std::atomic<Interface *> &installedInstance()
{
    static std::atomic<Interface *> instance{nullptr};
    return instance;
}
