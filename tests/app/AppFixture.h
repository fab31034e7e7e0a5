// The window's models over the whole session of fakes, against the stand-in service under the virtual clock.
#pragma once

#include "access/RemoteAppConfigStore.h"
#include "app/AppDelegate.h"
#include "app/DeepLinks.h"
#include "app/RootModel.h"
#include "app/ShellModel.h"
#include "support/FakeDesktop.h"
#include "vpn/ManagerFixture.h"

namespace tavik::test {

struct AppWorld : SessionWorld {
    RootModel::Services rootServices()
    {
        return {keychain, remoteConfig, access, api, manager, preferences, activity, location, urlOpener, notifications,
            clock, [this] { return moveFailure; }};
    }
    ShellModel::Services shellServices()
    {
        return {remoteConfig, activity, userNotifications, notifications, serverListRequest, clock};
    }

    RemoteAppConfigStore remoteConfig {api, group};
    FakeUrlOpener urlOpener;
    FakeUserNotifications userNotifications;
    ServerListRequest serverListRequest;
    std::optional<QString> moveFailure;
};

class AppTest : public ::testing::Test, protected AppWorld { };

} // namespace tavik::test
