// The connection screen's model over the whole session: the stand-in service under the virtual clock, a scripted
// tunnel and the real VPN manager, with a signed-in account on a trial.
#pragma once

#include "access/RemoteAppConfigStore.h"
#include "base/Localization.h"
#include "screens/connection/ConnectionModel.h"
#include "screens/profile/PurchaseFlowStore.h"
#include "vpn/ManagerFixture.h"

#include <memory>

namespace tavik::test {

struct ConnectionWorld : SessionWorld {
    ConnectionWorld()
    {
        using namespace std::chrono_literals;
        manager.start();
        pass(std::chrono::seconds(1));
    }

    // The model as the screen gets it; made afresh, so that it reads the cached status as it stands.
    ConnectionModel& makeModel()
    {
        model = std::make_unique<ConnectionModel>(
            ConnectionModel::Services {manager, access, api, remoteConfig, preferences, group, subscriptionCache,
                displayNames, notifications, clock},
            [this](std::stop_token stop) { return purchaseFlow.presentAfterDelay(stop); });
        return *model;
    }
    void signIn()
    {
        signInAs(QStringLiteral("screen@tavik.test"));
        drive(remoteConfig.refresh());
    }
    void cacheStatus(const QString& status) { preferences.set(ConnectionModel::kCachedSubscriptionStatus, status); }
    // A signed-in subscriber who has seen the explainer and picked a server in the given country: a press connects.
    ConnectionModel& readyToConnect(const QString& country)
    {
        signIn();
        cacheStatus(QStringLiteral("active"));
        preferences.set(ConnectionModel::kPermissionExplained, true);
        state.setConnectedServer(regular(country));
        return makeModel();
    }
    std::optional<Server> regular(const QString& country) const
    {
        return firstServer(
            [&](const Server& server) { return !server.isMobileBypass() && server.countryCode == country; });
    }
    // Selects an ordinary server and connects through the manager, as an earlier press would have.
    void connectTo(const QString& country)
    {
        state.setConnectedServer(regular(country));
        drive(manager.connect());
        pass(std::chrono::seconds(2));
    }

    std::optional<Localization> localization {std::in_place, Language::english};
    RemoteAppConfigStore remoteConfig {api, group};
    PurchaseFlowStore purchaseFlow {remoteConfig, notifications, clock};
    std::unique_ptr<ConnectionModel> model;
};

} // namespace tavik::test
