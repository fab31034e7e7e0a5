// The VPN session's collaborators over fakes: the API client of the API tests routed by path to scripted replies,
// the session's real state, the access configuration and catalogue, and a scripted tunnel on the virtual clock.
#pragma once

#include "access/AccessConfiguration.h"
#include "access/ServerDisplayNames.h"
#include "access/ServersCache.h"
#include "api/APIClientFixture.h"
#include "models/SubscriptionCache.h"
#include "support/FakeCatalogue.h"
#include "support/FakeVPNTunnel.h"
#include "vpn/AddressResolution.h"
#include "vpn/ProtocolVariants.h"
#include "vpn/SessionMeter.h"
#include "vpn/SessionState.h"
#include "vpn/TunnelController.h"

#include <QJsonObject>

namespace tavik::test {

class SessionTest : public APIClientTest {
protected:
    SessionTest()
    {
        signIn();
        http.handler = [this](const HttpRequest& request) {
            QString path = request.url.path();
            path.remove(QStringLiteral("/api/v2"));
            ++asked[path];
            return routes.value(path, HttpBehaviour::answer(404, R"({"message":"Not found"})"));
        };
    }

    void reply(const QString& path, const QJsonValue& body, Duration after = Duration(0))
    {
        routes.insert(path, HttpBehaviour::answer(200, json::compact(body), after));
    }
    int requests(const QString& path) const { return asked.value(path); }

    // Runs the task with time moving in small steps, so that polls and scripted tunnels make progress.
    template <typename T> T drive(Task<T> task, Duration step = std::chrono::milliseconds(50))
    {
        return test::run(std::move(task), [this, step] { clock.advance(step); }, 60000);
    }
    // Lets time pass, and the work nobody awaits run through it.
    void pass(Duration duration, Duration step = std::chrono::milliseconds(50))
    {
        for (Duration passed {0}; passed < duration; passed += step) {
            QCoreApplication::processEvents();
            clock.advance(step);
        }
        QCoreApplication::processEvents();
    }

    static Server server(const QString& id, const QString& address = QStringLiteral("192.88.99.10"),
        std::optional<QString> transport = {})
    {
        Server s;
        s.id = id;
        s.name = id;
        s.country = QStringLiteral("Netherlands");
        s.countryCode = QStringLiteral("NL");
        s.ipAddress = address;
        s.port = 443;
        s.available = true;
        s.transport = std::move(transport);
        return s;
    }
    // A link stored for the server, as a configuration refresh leaves it.
    void storeLink(const QString& link, const QString& serverId)
    {
        preferences.set(StoredLink::kConnectionString, link);
        preferences.set(StoredLink::kConnectionStringServerId, serverId);
    }

    QHash<QString, HttpBehaviour> routes;
    QHash<QString, int> asked;
    FakeNameResolver resolver;
    FakeCatalogue accessCatalogue;
    BypassPlanStore bypassPlan {group, clock};
    SessionState state {preferences, group, log};
    AccessConfiguration access {
        {state, api, preferences, group, log, keychain, clock, resolver, accessCatalogue, bypassPlan}};
    ServersCache catalogue {api, preferences, group, clock};
    ServerDisplayNames displayNames {
        preferences, device, transport, QStringLiteral("https://api.tavik.test/api/v2"), clock};
    FakeVPNTunnel tunnel {clock};
    SubscriptionCache subscriptionCache {preferences, clock};
    SessionMeter meter {{state, tunnel, api, keychain, subscriptionCache, clock}};
    ProtocolVariants variants {state, catalogue};
    AddressResolution resolution {
        http, resolver, QStringLiteral("https://192.88.99.53"), QStringLiteral("https://192.88.99.54")};
    TunnelController tunnelController {
        {state, meter, tunnel, access, variants, resolution, resolver, identity, displayNames, log, clock,
            QStringLiteral("test.tavik.vpn.PacketTunnel"), QStringLiteral("https://api.tavik.test/api/v2")}};
};

} // namespace tavik::test
