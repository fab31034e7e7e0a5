// The window's models over the whole session of fakes, against the stand-in service under the virtual clock.
#pragma once

#include "access/RemoteAppConfigStore.h"
#include "app/AppDelegate.h"
#include "app/DeepLinks.h"
#include "app/RootModel.h"
#include "app/ShellModel.h"
#include "support/FakeDesktop.h"
#include "system/MacAppUpdater.h"
#include "system/UpdateSignature.h"
#include "vpn/ManagerFixture.h"

#include <QTemporaryDir>

namespace tavik::test {

struct AppWorld : SessionWorld {
    RootModel::Services rootServices()
    {
        return {keychain, remoteConfig, access, api, updater, preferences, activity, location, urlOpener, notifications,
            clock};
    }
    ShellModel::Services shellServices()
    {
        return {remoteConfig, activity, userNotifications, notifications, serverListRequest, clock};
    }

    RemoteAppConfigStore remoteConfig {api, group};
    FakeUrlOpener urlOpener;
    FakeUserNotifications userNotifications;
    ServerListRequest serverListRequest;
    // The updater of a bundle that is not there: its move fails.
    QTemporaryDir folder;
    QStringList relaunched;
    MacAppUpdater updater {
        {http, preferences, manager, clock, [this](const QString& program) { relaunched.append(program); }},
        {makeUpdateKeyPair().publicKeyBase64, QStringLiteral("1"), folder.path() + QStringLiteral("/gone/Tavik VPN"),
            folder.path() + QStringLiteral("/Applications"), folder.path() + QStringLiteral("/cache"), {}, {}}};
};

class AppTest : public ::testing::Test, protected AppWorld { };

} // namespace tavik::test
