#pragma once
// Runs a task without waiting for it, so that the test can drive the clock and
// the fake process while it waits, then read what it gave.

#include <QCoroTask>

#include <memory>

template<typename T>
struct TaskOutcome {
    bool done = false;
    T value{};
};

template<typename T>
std::shared_ptr<TaskOutcome<T>> runTask(QCoro::Task<T> task)
{
    auto outcome = std::make_shared<TaskOutcome<T>>();
    [](QCoro::Task<T> t, std::shared_ptr<TaskOutcome<T>> o) -> QCoro::Task<> {
        o->value = co_await t;
        o->done = true;
    }(std::move(task), outcome);
    return outcome;
}
