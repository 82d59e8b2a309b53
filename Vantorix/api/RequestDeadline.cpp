#include "api/RequestDeadline.h"

#include <QNetworkReply>

namespace {
const char *const kExpiredProperty = "vantorixDeadlineExpired";
}

void RequestDeadline::arm(QNetworkReply *reply, qint64 ms, Scheduler &scheduler)
{
    if (!reply || ms <= 0 || reply->isFinished())
        return;
    new RequestDeadline(reply, ms, scheduler);
}

bool RequestDeadline::expired(const QNetworkReply *reply)
{
    return reply && reply->property(kExpiredProperty).toBool();
}

QString RequestDeadline::description()
{
    return QStringLiteral("The request timed out.");
}

RequestDeadline::RequestDeadline(QNetworkReply *reply, qint64 ms, Scheduler &scheduler)
    : QObject(reply), m_reply(reply), m_ms(ms), m_scheduler(scheduler)
{
    // Our own body going out moves the deadline on; the answer never does.
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
        if (sent > 0)
            restart();
    });
    connect(reply, &QNetworkReply::finished, this, [this] {
        if (m_timer)
            m_scheduler.cancel(m_timer);
        m_timer = 0;
    });
    restart();
}

RequestDeadline::~RequestDeadline()
{
    if (m_timer)
        m_scheduler.cancel(m_timer);
}

void RequestDeadline::restart()
{
    if (m_timer)
        m_scheduler.cancel(m_timer);
    m_timer = m_scheduler.schedule(m_ms, this, [this] {
        m_timer = 0;
        fire();
    });
}

void RequestDeadline::fire()
{
    if (m_reply->isFinished())
        return;
    m_reply->setProperty(kExpiredProperty, true);
    m_reply->abort();
}
