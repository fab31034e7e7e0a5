// A value that arrives later, awaited by one task: whoever has it calls resolve or fail, once; a stop ends the wait
// with Cancelled. Later calls change nothing, so several completion paths may race to finish it.
#pragma once

#include "base/Error.h"
#include "base/Task.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <variant>

namespace tavik {

template <typename T> class Eventually {
public:
    Eventually()
        : m_state(std::make_shared<State>())
    {
    }

    bool isSettled() const { return m_state->settled; }

    void resolve(T value) { settle(std::move(value)); }
    void fail(std::exception_ptr error) { settle(std::move(error)); }
    template <typename E> void fail(E error) { fail(std::make_exception_ptr(std::move(error))); }

    // Waits for the value; throws what it was failed with, or Cancelled once stop is requested.
    Task<T> wait(std::stop_token stop)
    {
        auto state = m_state;
        Awaiter awaiter {state, std::move(stop), std::nullopt};
        co_await awaiter;
        if (auto* error = std::get_if<std::exception_ptr>(&*state->outcome))
            std::rethrow_exception(*error);
        co_return std::move(std::get<T>(*state->outcome));
    }

private:
    struct State {
        bool settled = false;
        std::optional<std::variant<T, std::exception_ptr>> outcome;
        std::coroutine_handle<> waiter;
    };

    struct Awaiter {
        std::shared_ptr<State> state;
        std::stop_token stop;
        std::optional<std::stop_callback<std::function<void()>>> onStop;

        bool await_ready() const { return state->settled; }
        bool await_suspend(std::coroutine_handle<> handle)
        {
            // A stop that came already settles it here, before there is a waiter to resume.
            onStop.emplace(stop, [weak = std::weak_ptr<State>(state)] {
                if (const auto alive = weak.lock())
                    Eventually::settleState(alive, std::make_exception_ptr(Cancelled()));
            });
            if (state->settled)
                return false;
            state->waiter = handle;
            return true;
        }
        void await_resume() { onStop.reset(); }
    };

    // The waiter may resume into code that destroys this object: the state outlives the call.
    template <typename V> void settle(V&& outcome)
    {
        const auto state = m_state;
        settleState(state, std::forward<V>(outcome));
    }

    template <typename V> static void settleState(const std::shared_ptr<State>& state, V&& outcome)
    {
        if (state->settled)
            return;
        state->settled = true;
        state->outcome.emplace(std::forward<V>(outcome));
        if (auto waiter = std::exchange(state->waiter, nullptr))
            waiter.resume();
    }

    std::shared_ptr<State> m_state;
};

} // namespace tavik
