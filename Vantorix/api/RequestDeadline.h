#pragma once
// An overall deadline for one network request.
//
// Qt's transfer time-out is an idle time-out: every byte that arrives restarts
// it, so an answer trickled one byte at a time never ends. A deadline counts
// from the moment the request is out (its body fully sent; progress of our own
// upload moves it on, nothing the server sends does) and aborts the reply when
// no whole answer came in time. The reply then finishes with
// OperationCanceledError and expired() tells it apart from a cancellation.
//
// The timer runs on the given Scheduler, so tests drive it with their clock.
// Main thread (the reply's thread).

#include <QObject>

#include "platform/Clock.h"

class QNetworkReply;

class RequestDeadline : public QObject {
public:
    // Arms a deadline of `ms` for `reply` (owned by the reply); ms <= 0 arms nothing.
    static void arm(QNetworkReply *reply, qint64 ms, Scheduler &scheduler);
    // True when the reply was aborted because its deadline passed.
    static bool expired(const QNetworkReply *reply);
    // The description given for an expired request.
    static QString description();

    ~RequestDeadline() override;

private:
    RequestDeadline(QNetworkReply *reply, qint64 ms, Scheduler &scheduler);
    void restart();
    void fire();

    QNetworkReply *m_reply;
    qint64 m_ms;
    Scheduler &m_scheduler;
    Scheduler::TimerId m_timer = 0;
};
