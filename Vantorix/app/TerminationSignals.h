#pragma once
// SIGTERM, SIGINT and SIGHUP turned into one clean-up on the Qt event loop.
//
// A signal handler may do almost nothing safely, so the handler only writes
// the signal's number into one end of a socket pair; a socket notifier on the
// other end wakes the event loop, where `received` is emitted, once for the
// whole run. From then on the signals are left to their default action, so a
// second one ends the process at once should the clean-up hang.
//
// The event loop may be busy or blocked when the signal comes, so a watcher
// thread of its own wakes with the signal too: when the run has not ended
// kGraceMs later, it ends the process there with the signal's exit status.
// What is on disk stays as it is (files are replaced whole, a take's lock
// names a run that is gone), so the next start finds the unsent takes and
// the sessions written so far.
//
// One instance per process, created on the main thread after the application
// object; the handlers are put back when it goes.

#include <QObject>

#include <atomic>
#include <semaphore.h>
#include <thread>

class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // False when the socket pair or a handler could not be set up.
    bool isInstalled() const { return m_installed; }
    // The exit status of a process that ends on the signal: 128 + its number.
    static int exitStatus(int signal) { return 128 + signal; }
    // How long the clean-up on the event loop may take after the signal.
    static constexpr int kGraceMs = 1800;

Q_SIGNALS:
    // The first termination signal of the run, on the event loop.
    void received(int signal);

private:
    void readSignal();
    void restoreDefaults();
    void watch();

    // The pair's ends: the handler writes into the first, the event loop reads the second.
    int m_fds[2] = {-1, -1};
    QSocketNotifier *m_notifier = nullptr;
    bool m_installed = false;
    bool m_delivered = false;
    // Posted by the handler (and by the destructor, to end the watcher).
    sem_t m_wake{};
    bool m_wakeMade = false;
    std::atomic<bool> m_ended{false};
    std::thread m_watcher;
};
