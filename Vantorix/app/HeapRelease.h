#pragma once
// Gives the memory that passing work freed back to the system once that work
// is done. glibc's malloc keeps what a thread frees in that thread's arena for
// its next allocation; a worker that read a large file or parsed a long answer
// leaves megabytes there that the program at rest never uses again. Once no
// pool job has run for a while after the launch (and after each take),
// malloc_trim, on a worker, hands back every whole free page inside the
// arenas and the free end of the main heap (the free end of a worker's arena
// goes back only when that worker frees a large block). Each ask releases
// once, at most kLongestWaitMs after it, even if the pool stays busy: trimming
// while other threads allocate is safe, only less thorough.

#include <QObject>

#include <functional>
#include <memory>

class AppServices;
class Feature;
class Scheduler;

class HeapRelease {
public:
    static constexpr qint64 kSettleMs = 2000; // quiet time before the release
    static constexpr qint64 kLongestWaitMs = 20000; // released by then, busy or not

    struct Hooks {
        std::function<bool()> busy; // whether passing work still runs
        std::function<void()> release; // gives the free memory back (may return at once)
    };
    // The program's: the global thread pool's jobs, malloc_trim on a worker.
    static Hooks processHooks();

    HeapRelease(Scheduler &scheduler, Hooks hooks);
    ~HeapRelease();
    HeapRelease(const HeapRelease &) = delete;
    HeapRelease &operator=(const HeapRelease &) = delete;

    // Asks for the release, kSettleMs from now once nothing is busy; a second
    // ask while one waits changes nothing.
    void releaseWhenQuiet();
    // How many releases ran.
    int releases() const { return m_releases; }

private:
    void check();

    Scheduler &m_scheduler;
    Hooks m_hooks;
    QObject m_context; // cancels pending checks when this goes
    qint64 m_waitedMs = 0;
    bool m_waiting = false;
    int m_releases = 0;
};

namespace wiring {
struct FeatureContext;
class TrayDictation;
// The release once the session check has been answered, and after each take.
std::unique_ptr<Feature> heapReleaseFeature(const FeatureContext &context);
} // namespace wiring
