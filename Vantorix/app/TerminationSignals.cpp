#include "app/TerminationSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace {

// A signal handler reaches nothing but static storage: the write end of the
// installed instance's pair is the one value kept for it (-1: none installed).
std::atomic<int> signalWriteEnd{-1};
std::atomic<sem_t *> signalWatcherWake{nullptr};
std::atomic<int> signalNumber{0};
const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onSignal(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // Async-signal-safe: one byte into the pair; a full pipe drops it, which
    // is harmless since one signal is enough.
    (void)!::write(signalWriteEnd.load(), &number, 1);
    // sem_post is async-signal-safe: the watcher thread wakes whatever the
    // event loop does.
    int expected = 0;
    signalNumber.compare_exchange_strong(expected, signal);
    if (sem_t *wake = signalWatcherWake.load())
        ::sem_post(wake);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    if (signalWriteEnd.load() >= 0)
        return; // one instance per process
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, m_fds) != 0) {
        m_fds[0] = m_fds[1] = -1;
        return;
    }
    signalWriteEnd = m_fds[0];
    if (::sem_init(&m_wake, 0, 0) == 0) {
        m_wakeMade = true;
        m_watcher = std::thread([this] { watch(); });
        signalWatcherWake = &m_wake;
    }
    m_notifier = new QSocketNotifier(m_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    m_installed = true;
    for (int signal : kSignals)
        m_installed = ::sigaction(signal, &action, nullptr) == 0 && m_installed;
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    restoreDefaults();
    signalWatcherWake = nullptr;
    if (m_wakeMade) {
        m_ended = true;
        ::sem_post(&m_wake);
        m_watcher.join();
        ::sem_destroy(&m_wake);
    }
    delete m_notifier;
    signalWriteEnd = -1;
    ::close(m_fds[0]);
    ::close(m_fds[1]);
    m_fds[0] = m_fds[1] = -1;
}

void TerminationSignals::restoreDefaults()
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

void TerminationSignals::watch()
{
    while (::sem_wait(&m_wake) != 0 && errno == EINTR) {}
    if (m_ended)
        return;
    // The clean-up's time, in small steps so that the run's own end is seen.
    timespec step{0, 50 * 1000 * 1000};
    for (int waited = 0; waited < kGraceMs; waited += 50) {
        if (m_ended)
            return;
        ::nanosleep(&step, nullptr);
    }
    if (m_ended)
        return;
    static const char kLine[] = "Vantorix: the clean-up did not end in time after the termination signal; "
                                "ending now.\n";
    (void)!::write(STDERR_FILENO, kLine, sizeof kLine - 1);
    ::_exit(exitStatus(signalNumber.load()));
}

void TerminationSignals::readSignal()
{
    unsigned char number = 0;
    if (::read(m_fds[1], &number, 1) != 1 || m_delivered)
        return;
    m_delivered = true;
    Q_EMIT received(int(number));
    // The clean-up has run: another signal takes its default course.
    restoreDefaults();
}

#include "moc_TerminationSignals.cpp"
