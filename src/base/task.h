// Task<T>, the result of asynchronous work on the UI thread.
//
// Work starts at once and belongs to its owner: a coroutine that is a member of a QObject, or whose first parameter
// is a QObject reference, is never resumed after that object is gone. Its locals are then destroyed later, from the
// event loop, so clean-up that touches the owner goes through finally(). A failure that nobody awaits is dropped.
#pragma once

#include "base/errors.h"

#include <QObject>
#include <QPointer>
#include <QScopeGuard>

#include <coroutine>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace dravik {

template <class T = void>
class Task;

namespace detail {

// A coroutine, as those who will wake it know it.
struct Frame {
    std::coroutine_handle<> suspended;
    QPointer<const QObject> owner;
    bool owned = false;

    bool orphaned() const { return owned && !owner; }
};

// Resumes the coroutine from the event loop, or destroys it there when its owner has gone.
void wake(std::shared_ptr<Frame> frame);

// The part of a task's outcome that doesn't depend on its type.
class Outcome {
public:
    bool done() const { return m_done; }
    void rethrowFailure() const;
    void fail(std::exception_ptr error);
    void abandon();
    void addWaiter(std::shared_ptr<Frame> frame);

protected:
    void finish();

private:
    bool m_done = false;
    std::exception_ptr m_error;
    std::vector<std::shared_ptr<Frame>> m_waiters;
};

template <class T>
using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <class T>
class State : public Outcome {
public:
    void succeed(Stored<T> value)
    {
        if (done())
            return;
        m_value.emplace(std::move(value));
        finish();
    }

    T result()
    {
        rethrowFailure();
        if constexpr (std::is_copy_constructible_v<T>)
            return m_value.value();
        else if constexpr (!std::is_void_v<T>)
            return std::move(m_value.value());
    }

private:
    std::optional<Stored<T>> m_value;
};

template <class T>
struct Producer {
    std::shared_ptr<State<T>> state = std::make_shared<State<T>>();

    ~Producer() { state->abandon(); }
};

template <class T>
struct Awaiter {
    std::shared_ptr<State<T>> state;
    std::shared_ptr<Frame> frame;

    bool await_ready() const { return state->done() && !frame->orphaned(); }
    T await_resume() { return state->result(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        frame->suspended = handle;
        state->addWaiter(frame);
    }
};

template <class T>
struct Returns : Producer<T> {
    void return_value(T value) { this->state->succeed(std::move(value)); }
};

template <>
struct Returns<void> : Producer<void> {
    void return_void() { state->succeed({}); }
};

// Ties a coroutine to its owner, if it has one.
class Ownership {
public:
    explicit Ownership(const QObject *owner = nullptr);
    ~Ownership();
    Q_DISABLE_COPY_MOVE(Ownership)

    const std::shared_ptr<Frame> &frame() const { return m_frame; }

private:
    std::shared_ptr<Frame> m_frame;
    QMetaObject::Connection m_watch;
};

template <class T>
concept Object = std::is_base_of_v<QObject, std::remove_cvref_t<T>>;

template <class T>
class Promise : public Returns<T> {
public:
    Promise() = default;

    template <Object Owner, class... Rest>
    explicit Promise(Owner &owner, Rest &...)
        : m_ownership(&owner)
    {
    }

    Task<T> get_return_object() { return Task<T>(this->state); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void unhandled_exception() { this->state->fail(std::current_exception()); }

    // Only tasks can be awaited, so no wait can bypass the owner check.
    template <class U>
    Awaiter<U> await_transform(const Task<U> &task)
    {
        return {task.m_state, m_ownership.frame()};
    }

private:
    Ownership m_ownership;
};

template <class... Parameters>
inline constexpr bool kOutlivesCaller = true;

template <class First, class... Rest>
inline constexpr bool kOutlivesCaller<First, Rest...> =
    (Object<First> || !std::is_reference_v<First>) && std::conjunction_v<std::negation<std::is_reference<Rest>>...>;

} // namespace detail

// Copyable; any number of coroutines may await it. Dropping it does not stop the work.
template <class T>
class Task {
public:
    using Value = T;

    explicit Task(std::shared_ptr<detail::State<T>> state)
        : m_state(std::move(state))
    {
    }

    bool done() const { return m_state->done(); }

    // The value of a task that is done, or its failure thrown.
    T result() const { return m_state->result(); }

private:
    template <class>
    friend class detail::Promise;

    std::shared_ptr<detail::State<T>> m_state;
};

// Bridges callbacks and signals to a task. The first outcome wins; losing every copy abandons the task.
template <class T = void>
class Completer {
public:
    Task<T> task() const { return Task<T>(m_producer->state); }
    bool done() const { return m_producer->state->done(); }

    void complete(detail::Stored<T> value = {}) const { m_producer->state->succeed(std::move(value)); }
    void fail(std::exception_ptr error) const { m_producer->state->fail(std::move(error)); }

    template <std::derived_from<std::exception> E>
    void fail(E error) const
    {
        fail(std::make_exception_ptr(std::move(error)));
    }

private:
    std::shared_ptr<detail::Producer<T>> m_producer = std::make_shared<detail::Producer<T>>();
};

// Runs the action when the scope is left, unless the owner is gone by then.
template <class Action>
[[nodiscard]] auto finally(const QObject *owner, Action action)
{
    return qScopeGuard([alive = QPointer<const QObject>(owner), action = std::move(action)] {
        if (alive)
            action();
    });
}

} // namespace dravik

template <class T, class... Parameters>
struct std::coroutine_traits<dravik::Task<T>, Parameters...> {
    static_assert(dravik::detail::kOutlivesCaller<Parameters...>,
                  "a coroutine is a free function or a QObject member (not a lambda), and takes arguments by value");
    using promise_type = dravik::detail::Promise<T>;
};
