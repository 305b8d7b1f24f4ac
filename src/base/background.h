// Work off the UI thread. The callable must own all it touches; its result or exception comes back as a task.
#pragma once

#include "base/task.h"

#include <QThreadPool>

#include <functional>

namespace dravik {
namespace detail {

// Runs `work` on the pool and then `deliver` on the UI thread, which is also where `deliver` is destroyed.
void runOnPool(QThreadPool &pool, std::function<void()> work, std::function<void(std::exception_ptr)> deliver);
QThreadPool &sharedPool();

} // namespace detail

template <class Work, class T = std::invoke_result_t<Work>>
Task<T> runOn(QThreadPool &pool, Work work)
{
    const Completer<T> completer;
    const auto result = std::make_shared<std::optional<detail::Stored<T>>>();
    auto produce = [result, work = std::move(work)]() mutable {
        if constexpr (std::is_void_v<T>) {
            work();
            result->emplace();
        } else {
            result->emplace(work());
        }
    };
    detail::runOnPool(pool, std::move(produce), [result, completer](const std::exception_ptr &error) {
        if (error)
            completer.fail(error);
        else
            completer.complete(std::move(result->value()));
    });
    return completer.task();
}

template <class Work>
auto runInBackground(Work work)
{
    return runOn(detail::sharedPool(), std::move(work));
}

// One thread that does its jobs in order. Destroying it waits for those still queued.
class Worker {
public:
    Worker();

    template <class Work>
    auto run(Work work)
    {
        return runOn(m_pool, std::move(work));
    }

private:
    QThreadPool m_pool;
};

} // namespace dravik
