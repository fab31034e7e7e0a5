// Whether the VPN service is there to run tunnels: the states a request moves through, the callers that wait for
// it, and what they are told.
#include "vpn/SystemExtensionActivator.h"

#include "base/Localization.h"
#include "support/FakeSystem.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Kind = SystemExtensionActivator::State::Kind;

// The service answers after a while on the clock, as the real one does.
class ScriptedActivation : public ExtensionActivation {
public:
    explicit ScriptedActivation(Clock& clock)
        : m_clock(clock)
    {
    }
    // The request is counted before the sleep, so calls includes requests that are still
    // unanswered. Outcome and error are read once the second has passed, and an error that is set
    // wins over the outcome.
    Task<Outcome> activate(std::stop_token stop) override
    {
        ++calls;
        co_await m_clock.sleep(1s, stop);
        if (error)
            throw *error;
        co_return outcome;
    }
    QString approvalInstructions() const override { return u"Enable the tunnel service."_s; }

    Outcome outcome = Outcome::activated;
    std::optional<Error> error;
    int calls = 0;

private:
    Clock& m_clock;
};

// How one waiting caller ended.
struct Ending {
    bool done = false;
    // Stays empty for success and for a cancelled caller alike, so a test of success has to look
    // at done as well, and at cancelled where a stop is possible.
    std::optional<qint64> errorCode;
    bool cancelled = false;
    Duration at {0};
};

// Nothing here depends on real time: a test starts its callers, turns the virtual clock with
// pass() or ensure(), then reads the endings and the recorded state changes.
class SystemExtensionActivatorTest : public ::testing::Test {
protected:
    SystemExtensionActivatorTest()
    {
        // The connection belongs to this one activator. A test that puts another in its place has
        // to connect again, or told and descriptions stay empty.
        QObject::connect(activator.get(), &SystemExtensionActivator::stateDidChange,
            [this](const SystemExtensionActivator::State& state, const QString& description) {
                told.append(state);
                descriptions.append(description);
            });
    }

    // Starts a caller that waits, recording how and when it ended, and in which order.
    Task<> wait(Ending* ending, std::stop_token stop = {})
    {
        // The body runs at once up to its first suspension, so a caller that need not wait has
        // ended when wait() returns. An Error and a Cancelled are both caught here, and done is
        // set after either. The ending must outlive the task.
        try {
            co_await activator->ensureActivated(stop);
        } catch (const Error& error) {
            ending->errorCode = error.code();
        } catch (const Cancelled&) {
            ending->cancelled = true;
        }
        ending->done = true;
        ending->at = clock.steady();
        // Appended on resuming, so the list shows who went on first even when the times are equal.
        order.append(ending);
    }
    // Moves in steps of 100 ms, so pass(2s) makes 20 steps and 250 ms would be rounded up to 300.
    // Events are handled before each step, so posted work can begin its sleep before time moves
    // on.
    void pass(Duration total)
    {
        for (Duration elapsed {0}; elapsed < total; elapsed += 100ms) {
            QCoreApplication::processEvents();
            clock.advance(100ms);
        }
        // What the last step woke may have posted events; they are handled here, before the test
        // checks anything.
        QCoreApplication::processEvents();
    }
    QList<Kind> toldKinds() const
    {
        QList<Kind> kinds;
        for (const auto& state : told)
            kinds.append(state.kind);
        return kinds;
    }
    // Runs one caller to its end. The loop also stops when nobody sleeps on the clock, because no
    // further step could wake the caller then; done stays false in that case and the test does not
    // hang.
    Ending ensure()
    {
        Ending ending;
        auto task = wait(&ending);
        while (!ending.done && clock.pendingSleepers() > 0)
            pass(100ms);
        return ending;
    }

    Localization english {Language::english};
    VirtualClock clock;
    ScriptedActivation activation {clock};
    FakeApplicationLocation location;
    // Declared after the clock, the service and the location it works with, so it is destroyed
    // before them.
    std::unique_ptr<SystemExtensionActivator> activator
        = std::make_unique<SystemExtensionActivator>(activation, location, u"test.tavik.PacketTunnel"_s);
    QList<SystemExtensionActivator::State> told;
    // What the notification of each change carries.
    QStringList descriptions;
    QList<Ending*> order;
};

TEST_F(SystemExtensionActivatorTest, ARequestEndsInTheStateOfItsAnswer)
{
    struct Case {
        const char* name;
        ExtensionActivation::Outcome outcome;
        std::optional<Error> error;
        SystemExtensionActivator::State expected;
        QString description;
    };
    // One arg() call fills both places, so a percent sign in the message is not taken for another
    // place.
    const QString failedText
        = u"The tunnel service could not be activated. Try again, or restart the computer. (Error %1: %2)"_s;
    // The two failures differ in where the message comes from. For code 11 of ExtensionActivation
    // the text says request canceled in place of the error's own description; for code 77 of
    // TunnelClient the description is kept. The outcome is activated in both and must not matter
    // once an error is thrown.
    for (const auto& [name, outcome, error, expected, description] : {
             Case {"active", ExtensionActivation::Outcome::activated, std::nullopt, {Kind::activated, {}},
                 u"activated"_s},
             Case {"not running", ExtensionActivation::Outcome::awaitingApproval, std::nullopt,
                 {Kind::awaitingUserApproval, {}}, u"awaitingUserApproval"_s},
             Case {"a known system code", ExtensionActivation::Outcome::activated,
                 Error(u"ExtensionActivation"_s, 11, u"The operation couldn’t be completed."_s),
                 {Kind::failed, failedText.arg(u"11"_s, u"request canceled"_s)},
                 u"failed(\"%1\")"_s.arg(failedText.arg(u"11"_s, u"request canceled"_s))},
             Case {"another code", ExtensionActivation::Outcome::activated,
                 Error(u"TunnelClient"_s, 77, u"The service refused the socket."_s),
                 {Kind::failed, failedText.arg(u"77"_s, u"The service refused the socket."_s)},
                 u"failed(\"%1\")"_s.arg(failedText.arg(u"77"_s, u"The service refused the socket."_s))},
         }) {
        // The activator of the previous case has reached a final state, which would carry over
        // into this case's sequence of changes.
        activator = std::make_unique<SystemExtensionActivator>(activation, location, u"test.tavik.PacketTunnel"_s);
        QObject::connect(activator.get(), &SystemExtensionActivator::stateDidChange,
            [this](const SystemExtensionActivator::State& state, const QString& description) {
                told.append(state);
                descriptions.append(description);
            });
        told.clear();
        descriptions.clear();
        activation.outcome = outcome;
        activation.error = error;
        activator->activate();
        EXPECT_EQ(activator->state().kind, Kind::activating) << name;
        pass(2s);
        EXPECT_EQ(activator->state(), expected) << name;
        EXPECT_EQ(toldKinds(), (QList<Kind> {Kind::activating, expected.kind})) << name;
        EXPECT_EQ(descriptions, (QStringList {u"activating"_s, description})) << name;
    }
}

TEST_F(SystemExtensionActivatorTest, CallersWaitForOneRequestAndResumeTogetherInOrder)
{
    Ending first;
    Ending second;
    auto one = wait(&first);
    // The first caller has already set a request going, so this call and the second caller have to
    // join it; calls is 1 below.
    activator->activate();
    auto two = wait(&second);
    EXPECT_FALSE(first.done);
    pass(2s);
    EXPECT_EQ(activation.calls, 1);
    ASSERT_TRUE(first.done && second.done);
    EXPECT_EQ(first.errorCode, std::nullopt);
    EXPECT_EQ(second.errorCode, std::nullopt);
    // Equal times show that one answer released both callers. The order list then shows that the
    // one who waited first went on first.
    EXPECT_EQ(first.at, second.at);
    EXPECT_EQ(order, (QList<Ending*> {&first, &second}));

    // Once active, a caller goes on at once: no request, nothing told.
    told.clear();
    Ending later = ensure();
    EXPECT_TRUE(later.done);
    EXPECT_EQ(later.errorCode, std::nullopt);
    EXPECT_EQ(activation.calls, 1);
    EXPECT_TRUE(told.isEmpty());
}

// Awaiting approval is an error for the callers, yet it does not block a new request: the rounds
// below take calls from 1 to 2 to 3.
TEST_F(SystemExtensionActivatorTest, WhileApprovalIsAwaitedEachCallerAsksAgain)
{
    activation.outcome = ExtensionActivation::Outcome::awaitingApproval;
    Ending first;
    Ending second;
    auto one = wait(&first);
    auto two = wait(&second);
    pass(2s);
    const auto approval = qint64(SystemExtensionActivationError::awaitingUserApproval);
    EXPECT_EQ(first.errorCode, approval);
    EXPECT_EQ(second.errorCode, approval);
    EXPECT_EQ(activation.calls, 1);
    EXPECT_EQ(activator->state().kind, Kind::awaitingUserApproval);

    // The service gives no word when the user lets it run, so the next caller's request asks once more.
    told.clear();
    EXPECT_EQ(ensure().errorCode, approval);
    EXPECT_EQ(activation.calls, 2);
    EXPECT_TRUE(told.isEmpty()) << "the same state is not told again";

    // An approval given meanwhile shows up through the next request. The state then goes from
    // awaitingUserApproval straight to activated, with no activating told in between.
    activation.outcome = ExtensionActivation::Outcome::activated;
    EXPECT_EQ(ensure().errorCode, std::nullopt);
    EXPECT_EQ(activation.calls, 3);
    EXPECT_EQ(toldKinds(), QList<Kind> {Kind::activated});
}

TEST_F(SystemExtensionActivatorTest, OutsideTheApplicationsFolderNothingIsAsked)
{
    location.installed = false;
    const Ending ending = ensure();
    EXPECT_EQ(ending.errorCode, qint64(SystemExtensionActivationError::notInApplicationsFolder));
    EXPECT_EQ(activator->state().kind, Kind::idle) << "a caller's check leaves the state";

    // Unlike a caller's check, activate() records the failure in the state. The second call ends
    // in an equal state, so told has one entry after two calls.
    activator->activate();
    activator->activate();
    const SystemExtensionActivator::State failed {Kind::failed, localized("sysext.error.not_in_applications")};
    EXPECT_EQ(activator->state(), failed);
    EXPECT_NE(failed.failure, u"sysext.error.not_in_applications"_s) << "the text is translated";
    EXPECT_EQ(told, QList<SystemExtensionActivator::State> {failed}) << "the same failure is told once";
    EXPECT_EQ(activation.calls, 0);
}

TEST_F(SystemExtensionActivatorTest, AFailureReachesEveryWaiterAndTheNextCallerAsksAnew)
{
    activation.error = Error(u"ExtensionActivation"_s, 13, u"Not allowed."_s);
    Ending first;
    Ending second;
    auto one = wait(&first);
    auto two = wait(&second);
    pass(2s);
    // Callers get the general failed code. The service's own 13 is not their error code, but it
    // selects the words authorization required in the state's text.
    EXPECT_EQ(first.errorCode, qint64(SystemExtensionActivationError::failed));
    EXPECT_EQ(second.errorCode, qint64(SystemExtensionActivationError::failed));
    EXPECT_TRUE(activator->state().failure.contains(u"authorization required"_s));

    activation.error.reset();
    EXPECT_EQ(ensure().errorCode, std::nullopt);
    EXPECT_EQ(activation.calls, 2);
    // After a failure the next request passes through activating again, in contrast to one made
    // while approval is awaited.
    EXPECT_EQ(toldKinds(), (QList<Kind> {Kind::activating, Kind::failed, Kind::activating, Kind::activated}));
}

TEST_F(SystemExtensionActivatorTest, AStoppedCallerLeavesAloneAndTheOthersStillResume)
{
    // A caller stopped before it waits does not wait at all.
    std::stop_source already;
    already.request_stop();
    Ending late;
    auto zero = wait(&late, already.get_token());
    EXPECT_TRUE(late.done && late.cancelled);

    std::stop_source stop;
    Ending leaving;
    Ending staying;
    // The caller that leaves is ahead of the one that stays, so its exit must neither end the
    // shared request nor disturb the caller behind it.
    auto one = wait(&leaving, stop.get_token());
    auto two = wait(&staying);
    pass(500ms);
    stop.request_stop();
    // The clock has not moved since the stop: request_stop() resumes the stopped caller before it
    // returns.
    EXPECT_TRUE(leaving.done && leaving.cancelled);
    EXPECT_FALSE(staying.done);
    pass(1s);
    EXPECT_TRUE(staying.done);
    EXPECT_EQ(staying.errorCode, std::nullopt);
    EXPECT_EQ(order, (QList<Ending*> {&late, &leaving, &staying}));
    EXPECT_EQ(activation.calls, 1);
}

TEST_F(SystemExtensionActivatorTest, CallersStillWaitingWhenTheActivatorGoesAreCancelled)
{
    Ending ending;
    auto waiting = wait(&ending);
    pass(300ms);
    // The answer is still 700 ms away. Destruction itself has to resume the waiter, since no event
    // is handled and no time passes before the check.
    activator.reset();
    EXPECT_TRUE(ending.done && ending.cancelled);
}

TEST_F(SystemExtensionActivatorTest, TheSettingsPageShowsTheServicesInstructions)
{
    QStringList shown;
    QObject::connect(activator.get(), &SystemExtensionActivator::settingsPageRequested,
        [&shown](const QString& instructions) { shown.append(instructions); });
    activator->openSystemSettings();
    EXPECT_EQ(shown, QStringList {u"Enable the tunnel service."_s});
}

TEST_F(SystemExtensionActivatorTest, EveryErrorHasItsOwnText)
{
    QStringList texts;
    for (const auto code :
        {SystemExtensionActivationError::notInApplicationsFolder, SystemExtensionActivationError::awaitingUserApproval,
            SystemExtensionActivationError::willCompleteAfterReboot,
            SystemExtensionActivationError::frameworkUnavailable, SystemExtensionActivationError::failed}) {
        // Every kind gets the same number and message, so two kinds sharing one text would give
        // equal strings and the count below would fall under 5.
        const Error error = activationError(code, 4, u"extension not found"_s);
        EXPECT_EQ(error.domain(), u"SystemExtensionActivationError"_s);
        EXPECT_EQ(error.code(), qint64(code));
        EXPECT_FALSE(error.description().startsWith(u"sysext."_s)) << error.description().toStdString();
        texts.append(error.description());
    }
    texts.removeDuplicates();
    EXPECT_EQ(texts.size(), 5);
    // A message that looks like a format stays as it is.
    EXPECT_EQ(activationError(SystemExtensionActivationError::failed, 9, u"%1 %2"_s).description(),
        u"The tunnel service could not be activated. Try again, or restart the computer. (Error 9: %1 %2)"_s);
}

} // namespace
