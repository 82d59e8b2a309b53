#pragma once
// Opens memory monitors for the on-demand wrappers, counting the opens and
// keeping the latest, which reads as null again once it has been closed: what
// a test sees of a connection to the desktop's input that is opened and
// closed on demand.

#include <memory>

namespace testsupport {

// Monitor: MemoryEventMonitorSource or MemoryInputEventMonitor; Opener: the
// on-demand wrapper's opener type. The includer includes their headers (the
// pointer's are the core platform's, the keys' the desktop's).
template<typename Monitor, typename Opener>
struct CountingMonitorOpener {
    int opens = 0;
    bool available = true;

    Opener opener()
    {
        return [this]() -> typename Opener::result_type {
            if (!available)
                return nullptr;
            ++opens;
            auto monitor = std::make_unique<Tracked>();
            m_latestAlive = monitor->alive;
            m_latest = monitor.get();
            return monitor;
        };
    }
    // The latest monitor while it is open, else null.
    Monitor *open() const { return m_latestAlive && *m_latestAlive ? m_latest : nullptr; }

private:
    struct Tracked : Monitor {
        std::shared_ptr<bool> alive = std::make_shared<bool>(true);
        ~Tracked() override { *alive = false; }
    };
    std::shared_ptr<bool> m_latestAlive;
    Monitor *m_latest = nullptr;
};

} // namespace testsupport
