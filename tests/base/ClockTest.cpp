/*
 * Checks that sleeps end at the right moment and in the right order, that a stop request ends them
 * early, and that a TaskScope finishes its tasks before it is gone. Most tests spawn or run a
 * sleeping coroutine on a VirtualClock and move time with advance(), so hours pass without
 * waiting. Results come back through pointers to locals, which have to outlive the coroutine that
 * writes them.
 */
#include "base/Clock.h"

#include "base/Error.h"
#include "base/TaskScope.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

Task<> sleepThenRecord(Clock& clock, Duration duration, QList<int>* order, int mark, std::stop_token stop)
{
    co_await clock.sleep(duration, stop);
    order->append(mark);
}

} // namespace

TEST(VirtualClock, WakesSleepersInTheOrderOfTheirMoments)
{
    VirtualClock clock;
    QList<int> order;
    TaskScope scope;
    // Spawned as 300, 100, 200 ms, so waking in order of spawning would give 3, 1, 2 and fail.
    for (auto [duration, mark] : {std::pair {300ms, 3}, {100ms, 1}, {200ms, 2}})
        scope.spawn(u"sleep"_s,
            [&, duration, mark](std::stop_token stop) { return sleepThenRecord(clock, duration, &order, mark, stop); });

    clock.advance(150ms);
    EXPECT_EQ(order, QList<int>({1}));
    // One jump passes both remaining moments, 200 and 300 ms, and still has to wake them in turn.
    clock.advance(10min);
    EXPECT_EQ(order, QList<int>({1, 2, 3}));
    EXPECT_EQ(scope.running(), 0);
}

TEST(VirtualClock, ShowsEachSleeperTheMomentItWakesAt)
{
    VirtualClock clock;
    const QDateTime start = clock.now();
    QDateTime seen;
    test::run(
        [](Clock& c, QDateTime* out) -> Task<> {
            co_await c.sleep(90s);
            *out = c.now();
        }(clock, &seen),
        [&] { clock.advance(1h); });
    // The clock went an hour ahead in one step, yet the sleeper read its own moment, 90 s after
    // the start.
    EXPECT_EQ(start.secsTo(seen), 90);
}

TEST(Clock, CancellingASleepThrowsCancelledAtOnce)
{
    for (bool virtualTime : {true, false}) {
        VirtualClock virtualClock;
        SystemClock systemClock;
        Clock& clock = virtualTime ? static_cast<Clock&>(virtualClock) : systemClock;
        std::stop_source source;
        QList<int> order;
        bool cancelled = false;
        // The closure dies at the end of this statement while the coroutine lives on, so it
        // captures nothing and takes everything as parameters.
        auto waiting = [](Clock& c, std::stop_token stop, bool* flag) -> Task<> {
            try {
                co_await c.sleep(1h, stop);
            } catch (const Cancelled&) {
                *flag = true;
            }
        }(clock, source.get_token(), &cancelled);
        EXPECT_FALSE(cancelled);
        source.request_stop();
        // Nothing runs between the request and this check, so the cancellation has to arrive
        // inside request_stop().
        EXPECT_TRUE(cancelled) << virtualTime;
    }
}

TEST(Clock, ASleepAskedForAfterCancellationDoesNotWait)
{
    VirtualClock clock;
    std::stop_source source;
    source.request_stop();
    EXPECT_THROW(test::run(clock.sleep(1h, source.get_token())), Cancelled);
}

TEST(SystemClock, SleepsForRealTime)
{
    SystemClock clock;
    const Duration before = clock.steady();
    test::run(clock.sleep(30ms));
    EXPECT_GE((clock.steady() - before).count(), 29);
}

TEST(TaskScope, TeardownCancelsAndDrainsWhatIsStillWaiting)
{
    VirtualClock clock;
    QList<int> order;
    bool unwound = false;
    {
        TaskScope scope;
        scope.spawn(u"long wait"_s, [&](std::stop_token stop) -> Task<> {
            return [](Clock& c, std::stop_token s, bool* flag) -> Task<> {
                // Its destructor sets the flag however the coroutine's frame is left.
                struct Mark {
                    bool* flag;
                    ~Mark() { *flag = true; }
                } mark {flag};
                co_await c.sleep(24h, s);
            }(clock, stop, &unwound);
        });
        EXPECT_EQ(scope.running(), 1);
    }
    EXPECT_TRUE(unwound);
    EXPECT_EQ(clock.pendingSleepers(), 0);
}

TEST(TaskScope, AnEscapedErrorIsLoggedAndTheScopeGoesOn)
{
    TaskScope scope;
    scope.spawn(u"failing"_s, [](std::stop_token) -> Task<> {
        // The co_return after the throw makes this lambda a coroutine, so the error arises inside
        // the task and not in the call that creates it.
        return []() -> Task<> {
            throw Error(u"test"_s, 1, u"boom"_s);
            co_return;
        }();
    });
    EXPECT_EQ(scope.running(), 0);
}
