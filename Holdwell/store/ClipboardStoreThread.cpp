#include "Holdwell/store/ClipboardStoreThread.h"

#include <QMetaObject>

ClipboardStoreThread::ClipboardStoreThread() : m_context(new QObject)
{
    m_thread.setObjectName(QStringLiteral("clipboard store"));
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

ClipboardStoreThread::~ClipboardStoreThread()
{
    runAndWait([] {});
    m_thread.quit();
    m_thread.wait();
    delete m_context;
}

void ClipboardStoreThread::post(std::function<void()> job)
{
    QMetaObject::invokeMethod(m_context, std::move(job), Qt::QueuedConnection);
}

void ClipboardStoreThread::runAndWait(std::function<void()> job)
{
    if (QThread::currentThread() == &m_thread) {
        job();
        return;
    }
    QMetaObject::invokeMethod(m_context, std::move(job), Qt::BlockingQueuedConnection);
}
