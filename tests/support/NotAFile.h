#pragma once
// Things put where the program expects one of its files: a FIFO nobody writes
// to, a link to /dev/zero, a file past a size limit (sparse, so it costs no
// disk). And a way to call what reads it so that a read that would block
// fails the test instead of hanging the suite: the call runs on a thread of
// its own and the test waits for it to return; when it does not, the FIFO's
// other end is opened so the blocked read ends, and the thread is joined.

#include <QByteArray>
#include <QMetaType>
#include <QFile>
#include <QString>
#include <QTest>

#include <atomic>
#include <functional>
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

} // namespace testsupport

Q_DECLARE_METATYPE(testsupport::NotAFile)
