/*
 * Turns waiting into coroutines on top of one primitive, schedule, which each clock supplies. A
 * sleep arms a wake-up and a stop callback, suspends, and is resumed by whichever fires first. The
 * system clock arms a Qt timer; the virtual one files the wake-up by its moment and runs it when
 * advance reaches it. In both, the wake-up lives only as long as the handle that schedule
 * returned.
 */
#include "base/Clock.h"

#include "base/Error.h"

#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <optional>

namespace tavik {

using namespace Qt::StringLiterals;
namespace {

// Resumes the sleeping coroutine exactly once: when its time comes, or when it is cancelled.
class SleepAwaiter {
public:
    SleepAwaiter(Clock& clock, Duration duration, std::stop_token stop)
        : m_clock(clock)
        , m_duration(duration)
        , m_stop(std::move(stop))
    {
    }

    // A stop that came earlier skips the suspension, so no timer is armed and await_resume throws
    // at once.
    bool await_ready() const { return m_stop.stop_requested(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        m_handle = handle;
        m_timer = m_clock.schedule(m_duration, [this] { wake(false); });
        m_onStop.emplace(m_stop, [this] { wake(true); });
    }

    void await_resume()
    {
        m_onStop.reset();
        m_timer.reset();
        // The token is asked again because a stop may have come without being the one that woke
        // the sleeper; a stopped sleep then still ends in Cancelled.
        if (m_cancelled || m_stop.stop_requested())
            throw Cancelled();
    }

private:
    void wake(bool cancelled)
    {
        // The flag is a plain bool, so timer and stop must arrive on the same thread.
        if (m_resumed)
            return;
        m_resumed = true;
        m_cancelled = cancelled;
        // Must stay last: the awaiter lives in the coroutine's frame, which may be gone when
        // resume returns.
        m_handle.resume();
    }

    Clock& m_clock;
    Duration m_duration;
    std::stop_token m_stop;
    std::coroutine_handle<> m_handle;
    std::shared_ptr<void> m_timer;
    std::optional<std::stop_callback<std::function<void()>>> m_onStop;
    bool m_resumed = false;
    bool m_cancelled = false;
};

} // namespace

Task<> Clock::sleep(Duration duration, std::stop_token stop)
{
    co_await SleepAwaiter(*this, duration, std::move(stop));
}

Task<bool> Clock::sleepUnlessStopped(Duration duration, std::stop_token stop)
{
    try {
        co_await sleep(duration, std::move(stop));
    } catch (const Cancelled&) {
        co_return false;
    }
    co_return true;
}

double Clock::secondsSince1970() const
{
    return double(now().toMSecsSinceEpoch()) / 1000.0;
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

double SystemClock::secondsSince1970() const
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

Duration SystemClock::steady() const
{
    // Starts at the first call and is shared by all instances, so only differences between two
    // readings mean anything.
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return Duration(started.elapsed());
}

std::shared_ptr<void> SystemClock::schedule(Duration duration, std::function<void()> wake)
{
    auto* timer = new QTimer();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, std::move(wake));
    timer->start(duration);
    // The handle may be released from inside the timer's own signal, so the timer goes later.
    return std::shared_ptr<void>(timer, [](void* object) {
        auto* owned = static_cast<QTimer*>(object);
        owned->stop();
        owned->deleteLater();
    });
}

QDateTime VirtualClock::now() const
{
    return m_origin.addMSecs(m_elapsed.count());
}

std::shared_ptr<void> VirtualClock::schedule(Duration duration, std::function<void()> wake)
{
    auto alive = std::make_shared<int>(0);
    // Only a weak reference is kept, so releasing the handle cancels the sleeper while its entry
    // stays until its moment. A negative duration counts as zero.
    m_sleepers.emplace(m_elapsed + std::max(duration, Duration(0)), Sleeper {alive, std::move(wake)});
    return alive;
}

void VirtualClock::advance(Duration duration)
{
    const Duration target = m_elapsed + duration;
    while (!m_sleepers.empty() && m_sleepers.begin()->first <= target) {
        auto first = m_sleepers.begin();
        m_elapsed = std::max(m_elapsed, first->first);
        Sleeper sleeper = std::move(first->second);
        // Taken out before waking, since wake may schedule again. With a sleeper that renews
        // itself every 1000 ms, advance(2500) from 0 wakes it at 1000 and 2000 and leaves 3000
        // waiting.
        m_sleepers.erase(first);
        if (!sleeper.alive.expired())
            sleeper.wake();
    }
    m_elapsed = target;
}

void VirtualClock::runUntilIdle(Duration limit)
{
    // A sleeper due exactly at the end still wakes. Time rests at the last entry reached, not at
    // the limit: with entries at 5 s and 30 h, the default limit leaves the clock at 5 s.
    const Duration end = m_elapsed + limit;
    while (!m_sleepers.empty() && m_sleepers.begin()->first <= end)
        advance(m_sleepers.begin()->first - m_elapsed);
}

int VirtualClock::pendingSleepers() const
{
    int count = 0;
    for (const auto& [moment, sleeper] : m_sleepers)
        count += sleeper.alive.expired() ? 0 : 1;
    return count;
}

} // namespace tavik
