#pragma once
// The first read of the access token, started on a worker at start-up (the
// keyring answers in tens of milliseconds), and what waits for its answer.
//
// Code on the GUI thread that must know whether a token is stored, and may
// learn it a little later, asks whenAnswered() instead of reading the token
// itself: before the answer its continuation is queued to its context's
// thread and runs once the read is over; after the answer it runs at once.
// Nothing that was never started is waited for: a read ahead that was not
// started answers at once.

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class TokenReadAhead {
public:
    TokenReadAhead() = default;
    TokenReadAhead(const TokenReadAhead &) = delete;
    TokenReadAhead &operator=(const TokenReadAhead &) = delete;

    // Marks the read as running; the caller runs it on a worker and calls
    // finish() once it has returned (whatever it found).
    void begin();
    void finish();

    bool answered() const;
    // Runs then() at once when the read is over (or was never begun), else
    // on context's thread once it is; nothing runs when context is gone by then.
    void whenAnswered(QObject *context, std::function<void()> then);
    // While the read runs: queues then() as whenAnswered() does and is true.
    // Once it is over: false, and then() is not called.
    bool whenAnsweredLater(QObject *context, std::function<void()> then);

private:
    struct Waiter {
        QPointer<QObject> context;
        std::function<void()> then;
    };
    mutable QMutex m_mutex;
    bool m_running = false;
    std::vector<Waiter> m_waiters;
};
