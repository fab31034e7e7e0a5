// Time for everything that waits: sleeps, time-outs, timers and "now" all come from one injected clock, so a test
// can run ten minutes of polling in a millisecond with the virtual twin below.
#pragma once

#include "base/Task.h"

#include <QDateTime>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <stop_token>

namespace tavik {

using Duration = std::chrono::milliseconds;

class Clock {
public:
    virtual ~Clock() = default;

    // Wall-clock time, for stamps that are stored or sent.
    virtual QDateTime now() const = 0;
    // The same time as seconds since 1970 UTC, with the whole fraction the clock tells (a date keeps milliseconds
    // only), for stamps stored as numbers.
    virtual double secondsSince1970() const;
    // Time that only moves forward, for measuring intervals.
    virtual Duration steady() const = 0;

    // Waits for the duration. Throws Cancelled as soon as stop is requested, also before the wait begins.
    Task<> sleep(Duration duration, std::stop_token stop = {});
    // Waits as sleep does, but a stop ends the wait early instead of throwing: true when the whole time passed.
    Task<bool> sleepUnlessStopped(Duration duration, std::stop_token stop);

    // Calls wake once after the duration, unless the returned handle is released first.
    [[nodiscard]] virtual std::shared_ptr<void> schedule(Duration duration, std::function<void()> wake) = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    double secondsSince1970() const override;
    Duration steady() const override;
    std::shared_ptr<void> schedule(Duration duration, std::function<void()> wake) override;
};

// Moves only when told to. Starts at 2026-01-01 00:00:00 UTC.
class VirtualClock final : public Clock {
public:
    QDateTime now() const override;
    Duration steady() const override { return m_elapsed; }
    std::shared_ptr<void> schedule(Duration duration, std::function<void()> wake) override;

    // Moves time forward, waking every sleeper whose moment comes, in order, with the time set to that moment.
    void advance(Duration duration);
    // Wakes sleepers until none is left, or until the limit has passed.
    void runUntilIdle(Duration limit = std::chrono::hours(24));
    int pendingSleepers() const;

private:
    struct Sleeper {
        std::weak_ptr<void> alive;
        std::function<void()> wake;
    };
    QDateTime m_origin = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    Duration m_elapsed {0};
    std::multimap<Duration, Sleeper> m_sleepers;
};

} // namespace tavik
