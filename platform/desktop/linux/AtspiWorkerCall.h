#pragma once
// An awaitable that runs a job on the accessibility worker and resumes the
// awaiting coroutine on the thread of `home`.

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <functional>
#include <optional>

namespace atspiaccess {

template<typename R>
struct WorkerCall {
    QObject *worker;
    QObject *home;
    std::function<R()> job;
    std::optional<R> result;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h)
    {
        QPointer<QObject> back(home);
        QMetaObject::invokeMethod(
            worker,
            [this, h, back] {
                result = job();
                if (back)
                    QMetaObject::invokeMethod(
                        back, [h] { h.resume(); }, Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
    }
    R await_resume() { return std::move(*result); }
};

} // namespace atspiaccess
