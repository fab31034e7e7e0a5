// A seeded simulation of a user and a hostile world around the whole session: connects, disconnects, picks,
// protocol changes and sign-outs mixed with service errors and stalls, refused saves, failing and stuck tunnels,
// drops and network changes. Throughout, the session must never run two attempts side by side, never start a link
// for another server than the selected one, never bring a tunnel up unasked after a disconnect or sign-out, and
// report each failed connect exactly once; at rest no busy flag is left and "connected" is shown exactly when the
// tunnel is up.
//
// TAVIK_SIMULATION_SEEDS sets how many seeds run (2000 by default), TAVIK_SIMULATION_SEED replays one, and
// TAVIK_SIMULATION_TRACE prints what the tunnel and the session did, moment by moment.
#include "ManagerFixture.h"
#include "access/StoredLink.h"

#include <random>

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The actions of one seed.
constexpr int steps = 20;

// One seed's whole life: the constructor starts the manager and signs in, run() performs the
// random actions, and settle() removes the faults and checks the state at rest. Every choice made
// here is drawn from m_random, which is what makes replaying a seed useful. Rules about starting a
// tunnel are checked inside the start itself, rules about alerts when a press ends, and the rest
// once everything is quiet.
class Simulation {
public:
    explicit Simulation(quint32 seed)
        : m_random(seed)
    {
        // The hook is set before the manager starts, so a tunnel brought up during start-up or the
        // first sign-in is checked too. As m_wantsDown begins true, such a start is a violation.
        w.tunnel.onStart = [this] { checkStart(); };
        QObject::connect(&w.notifications, &Notifications::vpnConnectionFailed,
            [this](const QString&, const QString&, const QString&) { ++m_alerts; });
        if (qEnvironmentVariableIsSet("TAVIK_SIMULATION_TRACE")) {
            QObject::connect(&w.tunnel, &VPNTunnel::statusDidChange,
                [this] { qInfo().noquote() << w.clock.steady().count() << "tunnel" << rawValue(w.tunnel.status()); });
            QObject::connect(&w.state, &SessionState::statusChanged, [this] {
                qInfo().noquote() << w.clock.steady().count() << "status" << rawValue(w.state.status())
                                  << "connecting flag" << w.state.session().isConnecting;
            });
        }
        w.manager.start();
        w.pass(1s, 250ms);
        signIn();
    }

    QStringList run(int steps)
    {
        // The first violation ends the actions, but settle() still runs and may add more.
        for (int step = 0; step < steps && m_violations.isEmpty(); ++step) {
            act();
            // The gap is 0.1 to 8 seconds, shorter than a stalled request or a slow start can
            // last, so actions also land in the middle of earlier operations.
            w.pass(Duration(pick(100, 8000)), 500ms);
        }
        settle();
        return m_violations;
    }

private:
    // Both bounds are included, so pick(0, 13) has fourteen outcomes. The order of draws is part
    // of what a seed means: adding, removing or moving one changes the rest of the run for every
    // seed.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    // The draw is from 1 to 100, so chance(30) holds for 1 to 30, chance(0) never and chance(100)
    // always.
    bool chance(int percent) { return pick(1, 100) <= percent; }
    void violation(const QString& what)
    {
        if (qEnvironmentVariableIsSet("TAVIK_SIMULATION_TRACE"))
            qInfo().noquote() << w.clock.steady().count() << "VIOLATION" << what;
        // The violation joins the history before the history is copied, so each report reads as
        // the full list of actions leading up to it.
        m_log.append(what);
        m_violations.append(m_log.join(u" | "_s));
    }

    // Each sign-in uses a new account, numbered from 1, so a later session does not return to an
    // earlier account.
    void signIn()
    {
        w.signInAs(u"sim"_s + QString::number(++m_accounts) + u"@tavik.test"_s);
        m_log.append(u"signed in"_s);
    }

    void act()
    {
        if (qEnvironmentVariableIsSet("TAVIK_SIMULATION_TRACE") && !m_log.isEmpty())
            qInfo().noquote() << w.clock.steady().count() << "act after" << m_log.last();
        // The fourteen outcomes are equally likely. Connecting has three of them, so it comes up
        // in 3 of 14 actions and each other kind in 1 of 14.
        switch (pick(0, 13)) {
        case 0:
        case 1:
        case 2:
            press();
            break;
        case 3:
            m_log.append(u"disconnect"_s);
            // Set before the disconnect is spawned, so that a start happening as early as the
            // spawn itself is already judged by the new wish.
            m_wantsDown = true;
            spawn(w.manager.disconnect(u"disconnect button"_s));
            break;
        case 4:
            pickServer();
            break;
        case 5: {
            const ProtocolPreference next = std::array {ProtocolPreference::automatic, ProtocolPreference::hysteria2,
                ProtocolPreference::grpc}[size_t(pick(0, 2))];
            m_log.append(u"protocol "_s + rawValue(next));
            w.state.setProtocolPreference(next);
            break;
        }
        case 6:
            // The second draw makes sign-outs rare: 30% of 1 in 14 is about 2% of the actions, or
            // roughly 0.4 in a run of twenty.
            if (chance(30)) {
                m_log.append(u"sign out"_s);
                m_wantsDown = true;
                spawn(w.manager.signOut());
                // The next account signs in after two seconds whether or not the sign-out has
                // ended. The wish to stay down remains, so the new sign-in alone must not bring a
                // tunnel up.
                w.pass(2s, 250ms);
                signIn();
            }
            break;
        case 7: {
            const QList<sandbox::Endpoint> endpoints {{"GET", u"/user/subscription"_s}, {"GET", u"/user/profile"_s},
                {"GET", u"/user/config"_s}, {"POST", u"/user/generate-key"_s}};
            const sandbox::Endpoint endpoint = endpoints[pick(0, int(endpoints.size()) - 1)];
            if (chance(50)) {
                m_log.append(u"fail "_s + endpoint.path);
                w.service.fail(endpoint, 500, {}, 1);
            } else {
                m_log.append(u"stall "_s + endpoint.path);
                // Twenty seconds outlast two full gaps of eight, so further actions can arrive
                // while the request hangs.
                w.service.stall(endpoint, 20s, 1);
            }
            break;
        }
        case 8:
            m_log.append(u"refused save"_s);
            // The refusal is queued for a later save, and several can pile up. Those left over are
            // cleared by settle().
            w.tunnel.saveErrors.push_back(Error(u"NEVPNErrorDomain"_s, 5, u"refused"_s));
            break;
        case 9: {
            FakeVPNTunnel::Script script;
            switch (pick(0, 2)) {
            case 0:
                script.end = FakeVPNTunnel::Script::End::fails;
                script.disconnectError
                    = Error(u"TavikVPN"_s, std::array {1001, 1002, 2011}[size_t(pick(0, 2))], u"x"_s);
                m_log.append(u"next start fails"_s);
                break;
            case 1:
                script.end = FakeVPNTunnel::Script::End::staysConnecting;
                m_log.append(u"next start sticks"_s);
                break;
            default:
                // Only the delay changes here, to between 1 and 12 seconds, and the script keeps
                // its default ending. The longer delays outlast the gap to the next action.
                script.endAfter = Duration(pick(1000, 12000));
                m_log.append(u"next start is slow"_s);
                break;
            }
            w.tunnel.nextStarts.push_back(script);
            break;
        }
        case 10:
            // With no tunnel up there is nothing to drop, and the step leaves no entry in the
            // history.
            if (w.tunnel.status() == TunnelStatus::connected) {
                m_log.append(u"drop"_s);
                w.tunnel.drop(Error(u"NEVPNConnectionErrorDomain"_s, 16, u"server disconnected"_s));
            }
            break;
        case 11: {
            // Drawn before the 90% draw two lines down because the log line needs it first.
            const bool cellular = chance(50);
            m_log.append(cellular ? u"cellular"_s : u"wi-fi"_s);
            w.path.update({chance(90), cellular, false});
            break;
        }
        case 12:
            // This toggles and so lasts until it is drawn again or settle() resets it, unlike the
            // queued faults.
            w.tunnel.refuseMessages = !w.tunnel.refuseMessages;
            m_log.append(w.tunnel.refuseMessages ? u"provider deaf"_s : u"provider hears"_s);
            break;
        default:
            m_log.append(u"wait"_s);
            // With the gap that run() adds, the pause is 20.1 to 28 seconds, long enough for a
            // stalled request to end.
            w.pass(20s, 250ms);
            break;
        }
    }

    void press()
    {
        m_log.append(u"connect"_s);
        // From here on a start is wanted. It is cleared before the connect is spawned so that
        // checkStart() does not blame this press.
        m_wantsDown = false;
        auto pressed = [this]() -> Task<> {
            const int before = m_alerts;
            bool failed = false;
            try {
                co_await w.manager.connect();
            } catch (const Error&) {
                // Failure and cancellation are kept apart: an Error must have raised one alert,
                // while a cancelled press counts as not failed and must have raised none.
                failed = true;
            } catch (const Cancelled&) {
                if (qEnvironmentVariableIsSet("TAVIK_SIMULATION_TRACE"))
                    qInfo().noquote() << w.clock.steady().count() << "press cancelled";
            }
            if (qEnvironmentVariableIsSet("TAVIK_SIMULATION_TRACE"))
                qInfo().noquote() << w.clock.steady().count() << "press ended" << failed;
            // Only a chain's own end counts: a press that met the guard returned at once.
            const int alerts = m_alerts - before;
            // The difference is compared and not the total: with two alerts before the press and
            // three after it, a failed connect is in order, while a successful one is a violation.
            if (alerts != (failed ? 1 : 0))
                violation(u"a connect that "_s + (failed ? u"failed"_s : u"did not fail"_s) + u" raised "_s
                    + QString::number(alerts) + u" alerts"_s);
        };
        spawn(pressed());
    }

    void pickServer()
    {
        const QList<Server> servers = w.catalogue.servers();
        // An empty catalogue must leave here, since the range from 0 to -1 is not valid for the
        // distribution.
        if (servers.isEmpty())
            return;
        const Server server = servers[pick(0, int(servers.size()) - 1)];
        m_log.append(u"pick "_s + server.id);
        // Read before the selection changes, so the decision below rests on what the user saw when
        // picking.
        const VPNStatus status = w.state.status();
        w.state.setConnectedServer(server);
        if (status == VPNStatus::connected || status == VPNStatus::connecting) {
            // Picking during a live or starting connection asks for a tunnel to the new server,
            // even shortly after a disconnect, so the wish to stay down is lifted before the move
            // begins. At any other time a pick only changes the selection and starts nothing.
            m_wantsDown = false;
            w.manager.moveLiveConnection(VPNManager::MoveReason::serverPicked);
        }
    }

    // Called from the tunnel's onStart. The check for a tunnel still coming up relies on status()
    // telling the state before this start takes hold.
    void checkStart()
    {
        if (m_wantsDown)
            violation(u"a tunnel started after the user's disconnect or sign-out"_s);
        // A tunnel still coming up belongs to another attempt. (A connect asked for over a running tunnel starts it
        // again, as the system would.)
        const TunnelStatus status = w.tunnel.status();
        if (status == TunnelStatus::connecting || status == TunnelStatus::reasserting)
            violation(u"a tunnel started while another was still coming up (initiator "_s
                + w.state.session().pendingConnectInitiator + u")"_s);
        // Each start must happen inside a connect chain, which holds this flag while it runs.
        if (!w.state.session().isConnecting)
            violation(u"a tunnel started outside a connect"_s);
        // The link is taken from the configuration saved to the tunnel and compared with the
        // server selected at this moment, so a pick that slips in between the save and the start
        // is caught.
        const QString link = w.tunnel.saved
            ? w.tunnel.saved->providerConfiguration.value(u"connection_string"_s).toString()
            : QString();
        if (!linkMatchesServer(link, w.state.connectedServer()))
            violation(u"the link started does not belong to the selected server"_s);
    }

    // Faults go first, so that whatever is still running can finish. The two minutes that follow
    // are far longer than the 20-second stalls, so anything unfinished afterwards counts as stuck.
    void settle()
    {
        w.service.clearFaults();
        w.tunnel.nextStarts.clear();
        w.tunnel.script = {};
        w.tunnel.refuseMessages = false;
        w.tunnel.saveErrors.clear();
        w.pass(120s, 1s);
        for (const auto& running : m_running)
            if (!running->done)
                violation(u"an operation never ended"_s);
        if (w.state.session().isConnecting)
            violation(u"the connect flag is left set"_s);
        if (w.state.isSwitchingServer())
            violation(u"the switching flag is left set"_s);
        const bool up = w.tunnel.status() == TunnelStatus::connected;
        // This works both ways: "connected" shown without a tunnel and a tunnel that is up without
        // being shown are both violations.
        if ((w.state.status() == VPNStatus::connected) != up)
            violation(u"the status shows "_s + rawValue(w.state.status()) + u" while the tunnel is "_s
                + rawValue(w.tunnel.status()));
        // The passing states must be gone by now. Disconnected and error are both valid ends when
        // no tunnel is up.
        if (w.state.status() == VPNStatus::connecting || w.state.status() == VPNStatus::disconnecting)
            violation(u"at rest the status is "_s + rawValue(w.state.status()) + u" (tunnel "_s
                + rawValue(w.tunnel.status()) + u", connecting flag "_s
                + QString::number(w.state.session().isConnecting) + u", starts "_s + QString::number(w.tunnel.starts)
                + u", stops "_s + QString::number(w.tunnel.stops) + u")"_s);
    }

    // Shared by m_running and the wrapping coroutine, so the mark can be read whichever of them
    // goes first.
    struct Running {
        bool done = false;
    };
    void spawn(Task<> task)
    {
        auto running = std::make_shared<Running>();
        m_running.append(running);
        // The wrapper swallows every exception because it records only that the operation ended,
        // and a failed or cancelled one has ended too. Presses judge their own outcome before they
        // get here. The work and the mark are parameters, so the coroutine frame holds them, and
        // m_tasks keeps the wrapper itself alive.
        m_tasks.push_back([](Task<> work, std::shared_ptr<Running> mark) -> Task<> {
            try {
                co_await std::move(work);
            } catch (...) {
            }
            mark->done = true;
        }(std::move(task), running));
    }

    // Declared first and so destroyed last: the tasks at the end of the list go while the world
    // they use still exists.
    SessionWorld w;
    std::mt19937 m_random;
    bool m_wantsDown = true;
    int m_alerts = 0;
    int m_accounts = 0;
    QStringList m_log;
    QStringList m_violations;
    QList<std::shared_ptr<Running>> m_running;
    std::vector<Task<>> m_tasks;
};

// The seeds are shared out among eight tests, which the test runner runs side by side.
constexpr quint32 shards = 8;

// The parameter is the shard's index, from 0 to 7.
class SimulationShard : public ::testing::TestWithParam<quint32> { };

TEST_P(SimulationShard, TheSessionKeepsItsPromisesUnderAnyMixOfActionsAndFaults)
{
    const quint32 shard = GetParam();
    const bool replay = qEnvironmentVariableIsSet("TAVIK_SIMULATION_SEED");
    // A replayed seed runs in shard 0 alone; the other seven pass at once.
    if (replay && shard != 0)
        return;
    const quint32 seeds = qEnvironmentVariableIsSet("TAVIK_SIMULATION_SEEDS")
        ? quint32(qEnvironmentVariableIntValue("TAVIK_SIMULATION_SEEDS"))
        : 2000;
    // Multiplying before dividing spreads any remainder and leaves no gaps. With 2000 seeds, shard
    // 3 runs 750 to 999; with 10 seeds it runs 3 and 4, while shard 0 runs only 0.
    const quint32 first
        = replay ? quint32(qEnvironmentVariableIntValue("TAVIK_SIMULATION_SEED")) : shard * seeds / shards;
    const quint32 last = replay ? first + 1 : (shard + 1) * seeds / shards;
    int failed = 0;
    // A shard gives up after three failing seeds, so one broken rule does not flood the output.
    for (quint32 seed = first; seed < last && failed < 3; ++seed) {
        // Each seed gets a world of its own, so nothing carries over and a failure can be replayed
        // alone.
        const QStringList violations = Simulation(seed).run(steps);
        for (const QString& violation : violations)
            ADD_FAILURE() << "seed " << seed << " (replay with ./dev simulate SEED=" << seed
                          << "): " << violation.toStdString();
        failed += violations.isEmpty() ? 0 : 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SimulationShard, ::testing::Range(quint32(0), shards));

} // namespace
