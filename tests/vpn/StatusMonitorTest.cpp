// The system's status turned into the published one, the session clock when the tunnel comes up, and what each kind
// of drop leads to: a stop that was asked for, a stop from the system's controls, a drop the on-demand rule repairs,
// and an unexpected one that the application repairs, at most three times.
#include "vpn/StatusMonitor.h"

#include "LiveSessionFixture.h"

#include <gtest/gtest.h>

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Tests move the fake tunnel with report(), setStatus() or drop(), let the queued handling run,
// and then look at the published status, the stored session, the log and the console. The
// monitor's reconnections go to the fixture's connect function, so `connects` lists the initiator
// of each one and no real chain runs.
class StatusMonitorTest : public LiveSessionTest {
protected:
    // The configuration comes first because the monitor ignores changes without one, and the
    // server because the log lines name it and an unexpected drop is repaired only with one
    // selected.
    StatusMonitorTest()
    {
        configureTunnel();
        state.setConnectedServer(makeServer(u"nl-1"_s, u"NL"_s, u"192.88.99.10"_s));
        monitor.observe();
    }

    // The tunnel comes up for a connection the user asked for, and is followed.
    void bringUp()
    {
        // The assertion returns from this helper alone, so the calling test goes on after a
        // failure here.
        report(TunnelStatus::connected);
        ASSERT_EQ(state.status(), VPNStatus::connected);
    }
    double epochSeconds(Duration ago = Duration(0)) const
    {
        // The application group's time stamps are seconds with the milliseconds as a fraction.
        // Passing 4s gives the stamp of four seconds ago.
        return double(clock.now().toMSecsSinceEpoch() - ago.count()) / 1000.0;
    }
    KeyValueStore& suite() { return *group.suite(); }
    SessionState::Session& session() { return state.session(); }

    ConsoleLines console;
    StatusMonitor monitor {{state, meter, tunnelController, tunnel, log, clock, connectFunction()}};
};

TEST_F(StatusMonitorTest, PublishesEachSystemStatusAndOnlyAnEndClearsTheStoredSession)
{
    struct Case {
        VPNStatus from;
        TunnelStatus reported;
        VPNStatus published;
        bool storedSessionStays;
    };
    // Invalid and disconnected are ends and clear the stored session. Reasserting shows as
    // connecting, since the tunnel may come back, and keeps it. The last row separates the two
    // effects: an unknown value is shown as disconnected, yet the stored session stays.
    const Case cases[] = {
        {VPNStatus::disconnected, TunnelStatus::invalid, VPNStatus::error, false},
        {VPNStatus::connecting, TunnelStatus::disconnected, VPNStatus::disconnected, false},
        {VPNStatus::disconnected, TunnelStatus::connecting, VPNStatus::connecting, true},
        {VPNStatus::connecting, TunnelStatus::connected, VPNStatus::connected, true},
        {VPNStatus::connected, TunnelStatus::reasserting, VPNStatus::connecting, true},
        {VPNStatus::connected, TunnelStatus::disconnecting, VPNStatus::disconnecting, true},
        // A value this build does not know.
        {VPNStatus::connecting, static_cast<TunnelStatus>(42), VPNStatus::disconnected, true},
    };
    for (const Case& c : cases) {
        const QString name = rawValue(c.reported);
        // The starting status differs from the expected one, so a report that did nothing would
        // fail the check.
        state.setStatus(c.from);
        // Written again for each row because the rows that end a session remove it.
        preferences.set(SessionState::kConnectionStartTime, clock.now());
        report(c.reported);
        EXPECT_EQ(state.status(), c.published) << name.toStdString();
        EXPECT_EQ(hasStoredSession(), c.storedSessionStays) << name.toStdString();
    }
}

TEST_F(StatusMonitorTest, QueuedChangesReadTheStatusWhenTheyRun)
{
    // Both changes are queued before either is handled. Each handler then finds the tunnel already
    // connected, so connecting is not acted on and the log has one line instead of two.
    tunnel.setStatus(TunnelStatus::connecting);
    tunnel.setStatus(TunnelStatus::connected);
    EXPECT_EQ(state.status(), VPNStatus::disconnected);
    settle();
    EXPECT_EQ(state.status(), VPNStatus::connected);
    EXPECT_EQ(logLines(LogCategory::connect), QStringList {u"Connected: nl-1 · Wi-Fi · user"_s});
}

TEST_F(StatusMonitorTest, ChangesAreIgnoredWithoutATunnelConfiguration)
{
    // Without the manager even an invalid status, which otherwise shows an error and clears the
    // stored session, must change nothing and log nothing.
    session().tunnelManager.reset();
    preferences.set(SessionState::kConnectionStartTime, clock.now());
    for (TunnelStatus reported : {TunnelStatus::connected, TunnelStatus::invalid}) {
        report(reported);
        EXPECT_EQ(state.status(), VPNStatus::disconnected) << rawValue(reported).toStdString();
    }
    EXPECT_TRUE(hasStoredSession());
    EXPECT_TRUE(log.readEntries().isEmpty());
}

TEST_F(StatusMonitorTest, AConnectionNamesARecoveryAndHandsTheInitiatorOver)
{
    struct Case {
        int attempts;
        QString initiator;
        bool cellular;
        bool selected;
        QString line;
    };
    // Either sign of a recovery is enough for "Reconnected": the second row has only a count of
    // attempts, the third only an initiator other than the user. Without a selected server the
    // word "server" takes the place of the id.
    const Case cases[] = {
        {0, u"user"_s, false, true, u"Connected: nl-1 · Wi-Fi · user"_s},
        {1, u"user"_s, false, true, u"Reconnected: nl-1 · Wi-Fi · user"_s},
        {0, u"app auto-reconnect (drop 1/3)"_s, true, true,
            u"Reconnected: nl-1 · cellular · app auto-reconnect (drop 1/3)"_s},
        {0, u"user"_s, false, false, u"Connected: server · Wi-Fi · user"_s},
    };
    for (const Case& c : cases) {
        // The status must leave connected first, since a repeated report while connected is not a
        // new connection.
        state.setStatus(VPNStatus::connecting);
        state.setConnectionHint(u"connect.slow"_s);
        state.setOnCellular(c.cellular);
        // The selection is not put back afterwards, so the row without a server has to be the last
        // one.
        if (!c.selected)
            state.setConnectedServer(std::nullopt);
        // These three are planted so that their reset on connecting can be seen.
        session().autoReconnectAttempts = c.attempts;
        session().pendingConnectInitiator = c.initiator;
        session().expectedDisconnect = true;

        report(TunnelStatus::connected);
        EXPECT_EQ(lastLogLine(LogCategory::connect), c.line);
        // The initiator is used up by the connection it named. If the tunnel later comes up
        // unasked, it is logged as a recovery and not put down to the user.
        EXPECT_EQ(session().pendingConnectInitiator, StatusMonitor::recoveryInitiator);
        EXPECT_EQ(session().autoReconnectAttempts, 0);
        EXPECT_FALSE(session().expectedDisconnect);
        EXPECT_EQ(state.connectionHint(), std::nullopt);
        EXPECT_EQ(suite().string(SessionState::kWidgetStatus), u"connected"_s);
        EXPECT_EQ(suite().boolean(SessionState::kWidgetConnected), true);
    }

    // Told again while it is up: no second line, and a new request's initiator stays.
    const qsizetype lines = logLines(LogCategory::connect).size();
    // The new request has not been served yet, so a repeated report must not take its initiator
    // away.
    session().pendingConnectInitiator = u"user"_s;
    report(TunnelStatus::connected);
    EXPECT_EQ(logLines(LogCategory::connect).size(), lines);
    EXPECT_EQ(session().pendingConnectInitiator, u"user"_s);
}

TEST_F(StatusMonitorTest, TheClockGoesOnFromASessionAnEarlierRunRecorded)
{
    // Ninety seconds ago, as if the application had been restarted while the tunnel stayed up. The
    // session is continued, so the clock shows 90 straight away.
    const QDateTime recorded = clock.now().addSecs(-90);
    preferences.set(SessionState::kConnectionStartTime, recorded);
    preferences.set(SessionState::kBytesUp, qint64(1000));
    preferences.set(SessionState::kBytesDown, qint64(3000));
    bringUp();
    EXPECT_EQ(session().startTime, recorded);
    EXPECT_DOUBLE_EQ(state.connectionTime(), 90);
    // The stored totals become the base that new traffic is added to. Nothing has been counted
    // yet, so the totals shown are the base itself: 1000 + 3000 = 4000.
    EXPECT_EQ(session().baseUpBytes, 1000);
    EXPECT_EQ(session().baseDownBytes, 3000);
    EXPECT_EQ(state.bytesUp(), 1000);
    EXPECT_EQ(state.bytesDown(), 3000);
    EXPECT_EQ(state.bytesTransferred(), 4000);
}

TEST_F(StatusMonitorTest, ANewSessionStartsItsClockNowAndRecordsIt)
{
    bringUp();
    EXPECT_EQ(session().startTime, clock.now());
    EXPECT_EQ(preferences.date(SessionState::kConnectionStartTime), clock.now());

    // After a final stop the next connection has a clock of its own.
    session().expectedDisconnect = true;
    // The flag makes this drop final, which removes the recorded start. Otherwise the next
    // connection would continue the old session, as in the test above.
    tunnel.drop();
    settle();
    // The minute separates the two start times; a clock carried over would be 60 seconds behind.
    pass(1min);
    bringUp();
    EXPECT_EQ(session().startTime, clock.now());
}

TEST_F(StatusMonitorTest, AFailedConnectsOwnStopKeepsTheFailureShown)
{
    report(TunnelStatus::connecting);
    // The connect chain gives up: it stops the tunnel it started, then reports the failure.
    drive(tunnelController.disconnect(u"connect failed"_s, {}));
    settle();
    // The failure is published after the stop was requested. The tunnel's own end must not replace
    // it with disconnected, or the user would lose sight of the error.
    state.setStatus(VPNStatus::error);
    pass(1s);
    ASSERT_EQ(tunnel.status(), TunnelStatus::disconnected);
    EXPECT_EQ(state.status(), VPNStatus::error);
    // The chain's own stop is not an unexpected drop, so no reconnection follows.
    EXPECT_TRUE(connects.isEmpty());

    // Only then: a drop that nobody asked for is shown as it is.
    state.setStatus(VPNStatus::error);
    report(TunnelStatus::disconnected);
    EXPECT_EQ(state.status(), VPNStatus::disconnected);
}

// ---- Drops ----

enum class Before {
    nothing,
    askedBySession,
    flaggedInGroup,
    stampedFromSystem,
    throughDisconnecting,
    stampedThroughDisconnecting,
    onDemand,
    noServer,
    threeAlready,
};

// One row of the table: what precedes the drop and what must follow it. The name becomes part of
// the test's name, so it holds letters only.
struct Drop {
    const char* name;
    Before before;
    bool reconnects;
    // True when the stored session is gone as soon as the drop is handled. Otherwise it is still
    // there 14 seconds later and gone by 20.
    bool endsAtOnce;
    // The subscription and the traffic totals are refreshed once more right away.
    bool refreshesAtOnce;
    bool systemStopLine = false;
};

class Drops : public StatusMonitorTest, public ::testing::WithParamInterface<Drop> {
protected:
    // Called after bringUp() and before the drop. The order matters because connecting clears
    // expectedDisconnect and the count of attempts, so anything set earlier would be lost.
    void prepare(Before before)
    {
        switch (before) {
        case Before::nothing:
            return;
        case Before::askedBySession:
            session().expectedDisconnect = true;
            return;
        case Before::flaggedInGroup:
            suite().set(StatusMonitor::kExpectedDisconnect, true);
            return;
        case Before::stampedFromSystem:
            suite().set(TunnelController::kStopFromSystemAt, epochSeconds());
            return;
        case Before::throughDisconnecting:
            // The tunnel then drops from disconnecting and not from connected, which marks the
            // stop as deliberate even without a flag.
            report(TunnelStatus::disconnecting);
            return;
        case Before::stampedThroughDisconnecting:
            // The stamp comes first, so it is already there when disconnecting is handled.
            prepare(Before::stampedFromSystem);
            prepare(Before::throughDisconnecting);
            return;
        case Before::onDemand:
            configureTunnel(true);
            return;
        case Before::noServer:
            state.setConnectedServer(std::nullopt);
            return;
        case Before::threeAlready:
            // The limit is reached, so this otherwise unexpected drop must end the session instead
            // of starting a fourth attempt.
            session().autoReconnectAttempts = 3;
            return;
        }
    }
};

TEST_P(Drops, EndOrRepairTheSession)
{
    const Drop& drop = GetParam();
    bringUp();
    // Without a stored session at the start, its absence later would prove nothing.
    ASSERT_TRUE(hasStoredSession());
    // Present but not set: it goes all the same.
    suite().set(StatusMonitor::kExpectedDisconnect, false);
    prepare(drop.before);

    tunnel.drop();
    settle();
    EXPECT_EQ(state.status(), VPNStatus::disconnected);
    EXPECT_FALSE(suite().value(StatusMonitor::kExpectedDisconnect)) << "the flag is read once";
    EXPECT_FALSE(session().expectedDisconnect);
    EXPECT_EQ(hasStoredSession(), !drop.endsAtOnce);
    EXPECT_EQ(logLines(LogCategory::reconnect).contains(u"Stopped from Control Center / Settings → not reconnecting"_s),
        drop.systemStopLine);
    if (drop.systemStopLine)
        EXPECT_FALSE(suite().value(TunnelController::kStopFromSystemAt)) << "the clean-up after it ran";

    // Checked at 14 and again at 20 seconds, since the late end of the session falls between them.
    // The recorded reconnection does not bring the tunnel up, so an unexpected drop reaches that
    // end as well.
    pass(14s);
    EXPECT_EQ(hasStoredSession(), !drop.endsAtOnce) << "a repairable drop ends the session only late";
    // Requests for the profile stand for the refresh, which happens once or not at all within
    // these 14 seconds.
    EXPECT_EQ(requests(u"/user/profile"_s), drop.refreshesAtOnce ? 1 : 0);
    pass(6s);
    EXPECT_FALSE(hasStoredSession());
    EXPECT_EQ(connects.size(), drop.reconnects ? 1 : 0);
}

// Ending at once and refreshing at once are separate: a stop that went through disconnecting ends
// the session without the refresh, and with the system's stamp it also logs no line about Control
// Center. With the on-demand rule the application neither reconnects nor ends the session at once,
// because the system is expected to bring the tunnel back.
INSTANTIATE_TEST_SUITE_P(StatusMonitor, Drops,
    ::testing::Values(Drop {"AskedForByTheSession", Before::askedBySession, false, true, true},
        Drop {"AskedForInTheApplicationGroup", Before::flaggedInGroup, false, true, true},
        Drop {"StoppedFromTheSystem", Before::stampedFromSystem, false, true, true, true},
        Drop {"WentThroughDisconnecting", Before::throughDisconnecting, false, true, false},
        Drop {"StoppedFromTheSystemThroughDisconnecting", Before::stampedThroughDisconnecting, false, true, false},
        Drop {"OnDemandBringsItBack", Before::onDemand, false, false, false},
        Drop {"NoServerSelected", Before::noServer, false, true, true},
        Drop {"ThreeReconnectionsAlready", Before::threeAlready, false, true, true},
        Drop {"Unexpected", Before::nothing, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StatusMonitorTest, ATemporaryDropThatIsRepairedKeepsTheSession)
{
    configureTunnel(true);
    bringUp();
    const QDateTime started = *session().startTime;
    pass(30s);
    tunnel.drop();
    settle();
    EXPECT_TRUE(console.contains(u"↩️ Временный обрыв — ждём авто-подъём, Live Activity/сессию НЕ гасим"_s));
    // Five seconds is well before the late end of the session. The 20 seconds after it reach 25
    // seconds past the drop, when that end would have run, so the stored session survives only if
    // coming up again called it off.
    pass(5s);
    report(TunnelStatus::connected);
    pass(20s);
    EXPECT_TRUE(hasStoredSession());
    EXPECT_EQ(session().startTime, started);
}

// ---- Automatic reconnection ----

class Reconnections : public StatusMonitorTest, public ::testing::WithParamInterface<int> { };

TEST_P(Reconnections, WaitLongerEachTimeAndCount)
{
    const int before = GetParam();
    const int attempt = before + 1;
    // The wait grows by two seconds with each attempt: after one earlier attempt this is number 2,
    // logged as "2/3", and the wait is 4 seconds.
    const auto delay = std::chrono::seconds(2 * attempt);
    const QString count = QString::number(attempt) + u"/3"_s;
    bringUp();
    // Set after the tunnel is up because connecting resets the count to zero.
    session().autoReconnectAttempts = before;

    tunnel.drop();
    settle();
    EXPECT_EQ(session().autoReconnectAttempts, attempt);
    EXPECT_EQ(lastLogLine(LogCategory::reconnect),
        u"Unexpected drop → auto-reconnect "_s + count + u" in "_s + QString::number(2 * attempt) + u"s"_s);
    EXPECT_TRUE(console.contains(u"🔁 Неожиданный обрыв — авто-переподключение "_s + count + u" через "_s
        + QString::number(2 * attempt) + u"с"_s));

    // Nothing may happen 100 ms before the wait is over, and the connect must have been asked for
    // once those 100 ms have passed, which pins the delay from both sides.
    pass(delay - 100ms);
    EXPECT_TRUE(connects.isEmpty());
    pass(100ms);
    EXPECT_EQ(connects, QStringList {u"app auto-reconnect (drop "_s + count + u")"_s});
}

// These give waits of 2, 4 and 6 seconds. Three earlier attempts are left out here because that
// drop is not repaired; the drop table covers it.
INSTANTIATE_TEST_SUITE_P(StatusMonitor, Reconnections, ::testing::Values(0, 1, 2),
    [](const auto& info) { return "After" + std::to_string(info.param); });

enum class Meanwhile { expected, connecting, cancelled };

struct Interruption {
    const char* name;
    Meanwhile meanwhile;
    // The stored session is still there at the end: the late session end did not run either.
    bool sessionStays = false;
};

class Interruptions : public StatusMonitorTest, public ::testing::WithParamInterface<Interruption> {
protected:
    // Called one second after the drop, halfway through the first two-second wait, so the
    // reconnection is still pending.
    void interrupt(Meanwhile meanwhile)
    {
        switch (meanwhile) {
        case Meanwhile::expected:
            // Only the flag changes and no tunnel event follows, so the reconnection has to look
            // at it again when its wait ends.
            session().expectedDisconnect = true;
            return;
        case Meanwhile::connecting:
            report(TunnelStatus::connecting);
            return;
        case Meanwhile::cancelled:
            // This drops the pending reconnection and the late end of the session together, which
            // is why the stored session remains in this case alone.
            monitor.cancelPending();
            return;
        }
    }
};

TEST_P(Interruptions, LeaveThePendingReconnectionUndone)
{
    bringUp();
    tunnel.drop();
    settle();
    pass(1s);
    interrupt(GetParam().meanwhile);
    // In all 21 seconds after the drop, enough for both the reconnection at 2 seconds and the late
    // end to have run.
    pass(20s);
    EXPECT_TRUE(connects.isEmpty());
    EXPECT_EQ(hasStoredSession(), GetParam().sessionStays);
}

// A tunnel that is merely connecting stops the reconnection but does not save the stored session.
// Only coming up does, as the test of the repaired drop shows.
INSTANTIATE_TEST_SUITE_P(StatusMonitor, Interruptions,
    ::testing::Values(Interruption {"ExpectedMeanwhile", Meanwhile::expected},
        Interruption {"ConnectingMeanwhile", Meanwhile::connecting},
        Interruption {"Cancelled", Meanwhile::cancelled, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StatusMonitorTest, ADisconnectEndsAReconnectionUnderWay)
{
    // The reconnection starts 2 seconds after the drop and takes 5, so at 3 seconds it has begun
    // but not finished.
    connectTakes = 5s;
    bringUp();
    tunnel.drop();
    settle();
    pass(3s);
    ASSERT_EQ(connects.size(), 1);
    // As the disconnect and the sign-out do.
    drive(tunnelController.disconnect(u"disconnect button"_s, {}));
    monitor.cancelPending();
    // Ten seconds would have let the connect complete. A count of zero therefore shows that it was
    // abandoned midway, and the single entry shows that no other one followed.
    pass(10s);
    EXPECT_EQ(connectsCompleted, 0);
    EXPECT_EQ(connects.size(), 1);
}

// ---- The memory sample of a provider that died ----

struct Sample {
    const char* name;
    // Without a value there is no sample, and the drop is logged as a plain "Disconnected" under
    // info.
    std::optional<double> availableMb;
    // Seconds before the drop; none for a sample without a time stamp.
    std::optional<double> age;
    LogCategory category;
    QString line;
};

class MemorySamples : public StatusMonitorTest, public ::testing::WithParamInterface<Sample> { };

TEST_P(MemorySamples, TellWhetherTheDropLooksLikeAMemoryKill)
{
    const Sample& sample = GetParam();
    bringUp();
    if (sample.availableMb)
        suite().set(StatusMonitor::kExtAvailableMb, *sample.availableMb);
    // An age of 4 becomes 4000 ms and so a stamp four seconds before the drop.
    if (sample.age)
        suite().set(StatusMonitor::kExtMemoryAt, epochSeconds(std::chrono::milliseconds(qint64(*sample.age * 1000))));
    // Marking the drop as expected keeps the reconnection out of the way. The sample is judged all
    // the same, since that does not depend on who ended the tunnel.
    session().expectedDisconnect = true;
    tunnel.drop();
    settle();
    EXPECT_EQ(logLines(sample.category), QStringList {sample.line});
    const bool toldOnConsole = std::any_of(
        console.lines.begin(), console.lines.end(), [](const QString& line) { return line.startsWith(u"🧠"_s); });
    // The console gets its line for every sample, stale ones too, and none when there is no
    // sample.
    EXPECT_EQ(toldOnConsole, sample.availableMb.has_value());
}

// The age is weighed before the amount: 3.2 MB counts as a memory kill at 4 seconds but proves
// nothing at 30. A sample without a time stamp is shown with an age of -1 and treated as stale.
INSTANTIATE_TEST_SUITE_P(StatusMonitor, MemorySamples,
    ::testing::Values(Sample {"FreshAndExhausted", 3.2, 4, LogCategory::disconnect,
                          u"Dropped. Core memory before termination: 3.2 MB (4s ago) → LOOKS LIKE AN OUT-OF-MEMORY "
                          u"KILL (fresh sample, headroom exhausted)"_s},
        Sample {"Stale", 3.2, 30, LogCategory::disconnect,
            u"Dropped. Core memory before termination: 3.2 MB (30s ago) → sample is stale → cause undetermined"_s},
        Sample {"WithoutTimeStamp", 3.2, std::nullopt, LogCategory::disconnect,
            u"Dropped. Core memory before termination: 3.2 MB (-1s ago) → sample is stale → cause undetermined"_s},
        Sample {"FreshAndHealthy", 12.5, 2, LogCategory::disconnect,
            u"Dropped. Core memory before termination: 12.5 MB (2s ago) → healthy headroom → not a memory kill"_s},
        Sample {"None", std::nullopt, std::nullopt, LogCategory::info, u"Disconnected"_s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StatusMonitorTest, TheConsoleLineOfAMemoryKill)
{
    bringUp();
    suite().set(StatusMonitor::kExtAvailableMb, 3.2);
    suite().set(StatusMonitor::kExtMemoryAt, epochSeconds(4s));
    // This drop is unexpected, so a reconnection line is printed too, and the test looks for its
    // line among the others.
    tunnel.drop();
    settle();
    EXPECT_TRUE(console.contains(u"🧠 Extension отключился: последний остаток памяти 3.2 МБ (4с назад) → LOOKS LIKE "
                                 u"AN OUT-OF-MEMORY KILL (fresh sample, headroom exhausted)"_s));
}

TEST_F(StatusMonitorTest, NoSampleIsReadForATunnelThatWasNotUp)
{
    report(TunnelStatus::connecting);
    // The sample is planted so that the empty logs come from the tunnel never having been up and
    // not from a lack of data. Even the plain "Disconnected" line is left out.
    suite().set(StatusMonitor::kExtAvailableMb, 3.2);
    tunnel.drop();
    settle();
    EXPECT_TRUE(logLines(LogCategory::disconnect).isEmpty());
    EXPECT_TRUE(logLines(LogCategory::info).isEmpty());
}

} // namespace
