// Drives a task to its end from a test: the event loop runs until it finishes, and an exception it throws is thrown
// here. With a virtual clock, advance it in the step function; nothing else moves its time.
#pragma once

#include "base/Task.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>

namespace tavik::test {

namespace detail {
template <typename T> struct Outcome {
    bool done = false;
    std::exception_ptr error;
    std::optional<T> value;
};
template <> struct Outcome<void> {
    bool done = false;
    std::exception_ptr error;
};

template <typename T> Task<> capture(Task<T> task, Outcome<T>* outcome)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            outcome->value.emplace(co_await std::move(task));
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}
} // namespace detail

// Runs the task; between turns of the event loop it calls step, if given (for example to move a virtual clock).
template <typename T> T run(Task<T> task, const std::function<void()>& step = {}, int timeoutMs = 10000)
{
    detail::Outcome<T> outcome;
    auto running = detail::capture(std::move(task), &outcome);
    QDeadlineTimer deadline(timeoutMs);
    while (!outcome.done) {
        if (deadline.hasExpired())
            throw std::runtime_error("the task did not finish in time");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!outcome.done && step)
            step();
    }
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}

} // namespace tavik::test
