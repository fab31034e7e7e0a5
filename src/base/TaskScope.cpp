/*
 * Starts coroutines that nobody awaits and counts them, so that the destructor can cancel them and
 * pump events while they unwind. spawn raises the count and hands the work to run, which awaits
 * it, logs what escapes and lowers the count as its last step.
 */
#include "base/TaskScope.h"

#include "base/Error.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLoggingCategory>

namespace tavik {

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcTasks, "tavik.tasks")

TaskScope::~TaskScope()
{
    m_stop.request_stop();
    // Cancellation resumes most waits at once; the rest (a reply being aborted) finish through the event loop.
    QDeadlineTimer deadline(5000);
    while (m_running > 0 && !deadline.hasExpired() && QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (m_running > 0)
        qCCritical(lcTasks) << m_running << "tasks still running at teardown";
}

void TaskScope::spawn(QString what, std::function<Task<>(std::stop_token)> work)
{
    ++m_running;
    run(this, std::move(what), std::move(work), m_stop.get_token());
}

void TaskScope::cancelAll()
{
    m_stop.request_stop();
    // A stop request cannot be withdrawn, so a new source replaces the stopped one.
    m_stop = std::stop_source();
}

// The parameters are taken by value because they then live in the coroutine's frame: work and its
// captures last until the task ends.
Task<> TaskScope::run(TaskScope* scope, QString what, std::function<Task<>(std::stop_token)> work, std::stop_token stop)
{
    try {
        co_await work(stop);
    } catch (const Cancelled&) {
        qCDebug(lcTasks).noquote() << what << "cancelled";
    } catch (const std::exception& error) {
        qCWarning(lcTasks).noquote() << "⚠️" << what << "failed:" << error.what();
    } catch (...) {
        qCWarning(lcTasks).noquote() << "⚠️" << what << "failed";
    }
    --scope->m_running;
}

} // namespace tavik
