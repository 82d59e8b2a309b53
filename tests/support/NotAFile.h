#pragma once
// Things put where the program expects one of its files: a FIFO nobody writes
// to, a link to /dev/zero, a file past a size limit (sparse, so it costs no
// disk). And a way to call what reads it so that a read that would block
// fails the test instead of hanging the suite: the call runs on a thread of
// its own and the test waits for it to return; when it does not, the FIFO's
// other end is opened so the blocked read ends, and the thread is joined
// (FifoReleaser does the same for a call on the test's own thread).

#include <QByteArray>
#include <QMetaType>
#include <QFile>
#include <QString>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

enum class NotAFile { Fifo, LinkToDevZero, Oversized };

// Puts the thing at `path` (nothing may be there); an oversized file is one
// byte past `limit`.
inline bool makeNotAFile(NotAFile kind, const QString &path, qint64 limit = 0)
{
    const QByteArray native = QFile::encodeName(path);
    switch (kind) {
    case NotAFile::Fifo:
        return ::mkfifo(native.constData(), 0600) == 0;
    case NotAFile::LinkToDevZero:
        return ::symlink("/dev/zero", native.constData()) == 0;
    case NotAFile::Oversized: {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.resize(limit + 1);
    }
    }
    return false;
}

// Lets a reader blocked in open() or read() of a FIFO at `path` go on.
inline void releaseFifo(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
}

// Runs `call` on a thread of its own; true when it returned within
// `timeoutMs` (the event loop runs meanwhile). When it did not, the FIFO at
// `fifo` (if any) is released until it does.
inline bool returnsPromptly(const std::function<void()> &call, const QString &fifo = {}, int timeoutMs = 10000)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        call();
        done = true;
    });
    const bool prompt = QTest::qWaitFor([&done] { return done.load(); }, timeoutMs);
    while (!done) {
        if (!fifo.isEmpty())
            releaseFifo(fifo);
        QTest::qWait(50);
    }
    worker.join();
    return prompt;
}

// For a call that must stay on the test's thread (it makes QObjects): while
// one lives, a watcher lets a reader blocked on the FIFO go on once `afterMs`
// have passed, and says whether it had to.
class FifoReleaser {
public:
    explicit FifoReleaser(QString fifo, int afterMs = 10000)
        : m_watcher([this, fifo = std::move(fifo), afterMs] {
              std::unique_lock lock(m_mutex);
              if (m_wake.wait_for(lock, std::chrono::milliseconds(afterMs), [this] { return m_done; }))
                  return;
              m_released = true;
              while (!m_done) {
                  releaseFifo(fifo);
                  m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_done; });
              }
          })
    {}
    ~FifoReleaser() { finish(); }
    FifoReleaser(const FifoReleaser &) = delete;
    FifoReleaser &operator=(const FifoReleaser &) = delete;

    // The call returned: true when it did so by itself.
    bool finish()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        if (m_watcher.joinable())
            m_watcher.join();
        return !m_released;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    bool m_released = false;
    std::thread m_watcher;
};

} // namespace testsupport

Q_DECLARE_METATYPE(testsupport::NotAFile)
