#include "shell/WaitForProcess.h"

#include <QElapsedTimer>
#include <QThread>

#include <cerrno>
#include <signal.h>

namespace waitforprocess {

bool waitUntilGone(qint64 pid, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (::kill(pid_t(pid), 0) == 0 || errno == EPERM) {
        if (t.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

} // namespace waitforprocess
