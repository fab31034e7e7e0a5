// The one way to start work that nobody awaits. An escaped exception is logged, never lost; at teardown every task
// is cancelled and the scope waits until each has unwound, so none resumes into a destroyed owner.
#pragma once

#include "base/Task.h"

#include <QString>

#include <functional>
#include <stop_token>

namespace tavik {

class TaskScope {
public:
    TaskScope() = default;
    TaskScope(const TaskScope&) = delete;
    TaskScope& operator=(const TaskScope&) = delete;
    ~TaskScope();

    // Starts work at once; it runs until its first suspension before spawn returns.
    void spawn(QString what, std::function<Task<>(std::stop_token)> work);

    // Cancels everything spawned so far; later work runs under a fresh token.
    void cancelAll();
    int running() const { return m_running; }
    std::stop_token token() const { return m_stop.get_token(); }

private:
    static Task<> run(
        TaskScope* scope, QString what, std::function<Task<>(std::stop_token)> work, std::stop_token stop);

    std::stop_source m_stop;
    int m_running = 0;
};

} // namespace tavik
