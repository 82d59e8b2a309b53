#include "platform/desktop/WindowSurfaces.h"

#include "platform/desktop/memory/MemoryWindowSurfaces.h"

#include <atomic>

namespace {
std::atomic<WindowSurfaces *> g_surfaces{nullptr};
}

WindowSurfaces &WindowSurfaces::shared()
{
    static MemoryWindowSurfaces fallback;
    WindowSurfaces *s = g_surfaces.load();
    return s ? *s : fallback;
}

void WindowSurfaces::installShared(WindowSurfaces *surfaces)
{
    g_surfaces.store(surfaces);
}
