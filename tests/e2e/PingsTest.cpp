// The latencies of the server list, measured by the product's own ping manager and connect probe over the sandbox's
// link, against the servers that the stand-in service lists.
#include "RealSession.h"

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;

TEST(Pings, EveryListedServerGetsALatencyAndAnUnreachableOneNone)
{
    if (!e2e::inSandbox())
        return e2e::runInSandbox();

    e2e::Client client;
    ASSERT_NO_FATAL_FAILURE(client.signIn());
    AppServices& services = client.services();
    QList<Server> listed = services.catalogue.servers();
    ASSERT_FALSE(listed.isEmpty());
    // Pings of the run before this one's would count as fresh: the run must find them absent.
    for (const Server& server : listed)
        ASSERT_FALSE(services.pings.pingResult(server.id)) << server.id.toStdString();

    // A server of the list's own address on a port where nothing listens: the connect is refused.
    Server unreachable = listed.front();
    unreachable.id = u"unreachable"_s;
    unreachable.transport = u"tcp"_s;
    unreachable.port = 9;
    QList<Server> pinged = listed;
    pinged.append(unreachable);
    services.pings.pingAll(pinged, true);

    const auto measured = [&] {
        return std::all_of(listed.begin(), listed.end(),
            [&](const Server& server) { return services.pings.pingResult(server.id).has_value(); });
    };
    EXPECT_TRUE(e2e::waitUntil(measured, 30000));
    for (const Server& server : listed) {
        SCOPED_TRACE(server.name.toStdString() + " at " + server.ipAddress.toStdString());
        const std::optional<qint64> latency = services.pings.pingResult(server.id);
        ASSERT_TRUE(latency);
        EXPECT_GE(*latency, 1);
        EXPECT_LT(*latency, std::chrono::milliseconds(PingManager::attemptTimeout).count());
    }
    // Two refused attempts end the unreachable server's probe long before the others' results are saved.
    EXPECT_FALSE(services.pings.pingResult(unreachable.id));

    // The results reach the preferences, where the next start finds them.
    EXPECT_TRUE(e2e::waitUntil(
        [&] { return services.preferences.map(PingManager::cacheKey).value_or(QVariantMap()).size() == listed.size(); },
        10000));
}
