// The whole VPN session over fakes of the system, against the stand-in service called directly under the virtual
// clock: the real state, access configuration, catalogue, pings and manager, with a scripted tunnel. A world can be
// made many times in one test, as the simulation does.
#pragma once

#include "access/CatalogueAccess.h"
#include "api/APIFallbackState.h"
#include "api/APIFallbackTransport.h"
#include "api/ClientSurroundings.h"
#include "api/ServiceRoute.h"
#include "sandbox/service/AccountService.h"
#include "support/FakeConnectProbe.h"
#include "support/FakeSystem.h"
#include "support/FakeVPNTunnel.h"
#include "support/RunTask.h"
#include "vpn/VPNManager.h"

#include <gtest/gtest.h>

namespace tavik::test {

// Wires the session's real parts to fakes of the system and to an in-process service, and lets a
// test play them by moving one virtual clock. Requests pass through the fallback transport to the
// fake HTTP client, whose handler routes them to the service. The members hold references to one
// another, so they are declared in the order they depend on each other, with the manager last.
// Time stands still unless a test calls drive, which waits for one task, or pass, which lets
// unawaited work run.
struct SessionWorld : ClientSurroundings {
    SessionWorld() { http.handler = routeTo(service); }

    VPNManager::Settings settings() const
    {
        return {QStringLiteral("test.tavik.vpn.PacketTunnel"), QStringLiteral("https://api.tavik.test/api/v2"),
            QStringLiteral("https://192.88.99.53"), QStringLiteral("https://192.88.99.54"),
            {QStringLiteral("https://probe1.tavik.test"), QStringLiteral("https://probe2.tavik.test"),
                QStringLiteral("https://probe3.tavik.test"), QStringLiteral("https://probe4.tavik.test")},
            QStringLiteral("test.tavik.tunnel.udp-blocked"), QStringLiteral("test.tavik.tunnel.protocol-fallback")};
    }
    VPNManager::Platform platform()
    {
        return {tunnel, path, activity, crossProcess, reachability, extension, location, http, resolver};
    }
    // The session state is a parameter so that a test can put a second state and manager over the
    // same stores, tunnel and service, as a restarted application would find them.
    VPNManager::Stores stores(SessionState& session)
    {
        return {session, access, catalogue, pings, bypassPlan, displayNames, api, keychain, identity, subscriptionCache,
            notifications, log, clock};
    }

    // Registers and verifies an account, then loads the catalogue, as the sign-in and the server list do.
    void signInAs(const QString& email)
    {
        APIClient::Call registration = APIClient::post(QStringLiteral("/auth/register"),
            {{QStringLiteral("email"), email}, {QStringLiteral("password"), QStringLiteral("correct horse 42")},
                {QStringLiteral("device_id"), identity.currentHWID()}});
        registration.requiresAuth = false;
        drive(api.request<AuthResponse>(registration));
        // The code can be read here because the drive before it has returned, so the registration
        // has already reached the service. With no code the empty string is sent and the service
        // decides.
        drive(api.verifyEmail(email, service.lastCodeFor(email).value_or(QString())));
        drive(catalogue.refresh());
    }
    // The first server of the visible list that the predicate accepts.
    std::optional<Server> firstServer(const std::function<bool(const Server&)>& accepts) const
    {
        for (const Server& server : catalogue.servers())
            if (accepts(server))
                return server;
        return std::nullopt;
    }

    template <typename T> T drive(Task<T> task, Duration step = std::chrono::milliseconds(50))
    {
        return test::run(std::move(task), [this, step] { clock.advance(step); }, 60000);
    }
    // Lets time pass, and the work nobody awaits run through it.
    void pass(Duration duration, Duration step = std::chrono::milliseconds(50))
    {
        // Queued events run before each step, so work that is due now does not see a later time.
        // The duration is rounded up to whole steps: 120 ms in steps of 50 ms moves the clock by
        // 150 ms. The call after the loop runs what the last step queued.
        for (Duration passed {0}; passed < duration; passed += step) {
            QCoreApplication::processEvents();
            clock.advance(step);
        }
        QCoreApplication::processEvents();
    }

    sandbox::AccountService service {clock};
    FakeHttpClient http {clock};
    APIFallbackState fallbackState {clock};
    APIFallbackTransport transport {http, fallbackState, clock,
        {QUrl(QStringLiteral("https://api.tavik.test")), QUrl(QStringLiteral("https://api2.tavik.test"))}};
    APIClient api {transport, http, keychain, identity, device, preferences, notifications, log, clock,
        {QStringLiteral("https://api.tavik.test/api/v2"), QStringLiteral("https://ipinfo.tavik.test")}};
    FakeNameResolver resolver;
    FakeConnectProbe connectProbe {clock};
    FakeVPNTunnel tunnel {clock};
    FakePathMonitor path;
    FakeApplicationActivity activity;
    FakeCrossProcessNotifications crossProcess;
    FakeTlsReachability reachability;
    FakeExtensionActivation extension;
    FakeApplicationLocation location;

    SessionState state {preferences, group, log};
    ServersCache catalogue {api, preferences, group, clock};
    PingManager pings {preferences, state, resolver, connectProbe, clock};
    CatalogueAccess catalogueAccess {catalogue, pings};
    BypassPlanStore bypassPlan {group, clock};
    AccessConfiguration access {
        {state, api, preferences, group, log, keychain, clock, resolver, catalogueAccess, bypassPlan}};
    ServerDisplayNames displayNames {
        preferences, device, transport, QStringLiteral("https://api.tavik.test/api/v2"), clock};
    SubscriptionCache subscriptionCache {preferences, clock};
    // Must stay the last member: platform() and stores() bind references to the members above, and
    // members are built in the order of their declaration.
    VPNManager manager {platform(), stores(state), settings()};
};

class ManagerTest : public ::testing::Test, protected SessionWorld { };

} // namespace tavik::test
