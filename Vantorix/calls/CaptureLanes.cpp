#include "calls/CaptureLanes.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

struct ThreadLanes::Lane {
    QThread thread;
    QObject *context = nullptr;
    QTimer *tick = nullptr;

    explicit Lane(const char *name)
    {
        thread.setObjectName(QString::fromLatin1(name));
        context = new QObject;
        context->moveToThread(&thread);
        QObject::connect(&thread, &QThread::finished, context, &QObject::deleteLater);
        thread.start();
    }
    ~Lane()
    {
        thread.quit();
        thread.wait();
    }
    void post(Work work) { QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection); }
    void wait(Work work)
    {
        if (QThread::currentThread() == &thread)
            work();
        else
            QMetaObject::invokeMethod(context, std::move(work), Qt::BlockingQueuedConnection);
    }
    void every(int ms, Work work)
    {
        post([this, ms, work = std::move(work)] {
            delete tick;
            tick = new QTimer(context);
            tick->setTimerType(Qt::PreciseTimer);
            QObject::connect(tick, &QTimer::timeout, context, work);
            tick->start(ms);
        });
    }
    void stopTick()
    {
        wait([this] {
            delete tick;
            tick = nullptr;
        });
    }
};

ThreadLanes::ThreadLanes()
    : m_control(std::make_unique<Lane>("call control")), m_data(std::make_unique<Lane>("call data"))
{}

ThreadLanes::~ThreadLanes()
{
    // The last owner may let go on one of the lanes themselves: a thread
    // cannot wait for itself, so the lanes then end from the main thread.
    const QThread *here = QThread::currentThread();
    if ((here == &m_control->thread || here == &m_data->thread) && QCoreApplication::instance()) {
        std::shared_ptr<Lane> control(m_control.release());
        std::shared_ptr<Lane> data(m_data.release());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [control, data] {}, Qt::QueuedConnection);
        return;
    }
    m_control.reset();
    m_data.reset();
}

void ThreadLanes::control(Work work)
{
    m_control->post(std::move(work));
}

void ThreadLanes::controlAndWait(Work work)
{
    m_control->wait(std::move(work));
}

void ThreadLanes::data(Work work)
{
    m_data->post(std::move(work));
}

void ThreadLanes::dataAndWait(Work work)
{
    m_data->wait(std::move(work));
}

void ThreadLanes::startTicks(Work writer, Work health)
{
    m_data->every(200, std::move(writer));
    m_control->every(2000, std::move(health));
}

void ThreadLanes::stopWriterTick()
{
    m_data->stopTick();
}

void ThreadLanes::stopHealthTick()
{
    m_control->stopTick();
}
