#pragma once
// The thread the shared clipboard store runs on: jobs run one after another
// in the order they were posted, so the GUI thread never waits for SQLite's
// busy waits or its FULL syncs.

#include <QThread>
#include <functional>

class ClipboardStoreThread {
public:
    ClipboardStoreThread();
    // Runs what was posted, then ends the thread.
    ~ClipboardStoreThread();
    ClipboardStoreThread(const ClipboardStoreThread &) = delete;
    ClipboardStoreThread &operator=(const ClipboardStoreThread &) = delete;

    void post(std::function<void()> job);
    // Runs the job after what was posted before, and waits for it.
    void runAndWait(std::function<void()> job);

private:
    QThread m_thread;
    QObject *m_context;
};
