// The one place that makes the application's objects: the system's services as this machine gives them, the stores
// over them and the VPN session, each made once and handed to whoever needs it. The window and its screens are made
// on top of this; a test that wants the real thing makes one of these inside the sandbox.
#pragma once

#include "access/AccessConfiguration.h"
#include "access/BypassPlanStore.h"
#include "access/CatalogueAccess.h"
#include "access/PingManager.h"
#include "access/RemoteAppConfigStore.h"
#include "access/ServerDisplayNames.h"
#include "access/ServersCache.h"
#include "api/APIClient.h"
#include "api/APIFallbackState.h"
#include "api/APIFallbackTransport.h"
#include "base/Clock.h"
#include "base/Notifications.h"
#include "models/DeviceIdentity.h"
#include "models/KeychainManager.h"
#include "models/LogStore.h"
#include "models/SubscriptionCache.h"
#include "platform/linux/BundleLocation.h"
#include "platform/linux/LinuxAppGroup.h"
#include "platform/linux/LinuxDeviceFacts.h"
#include "platform/linux/NetlinkPathMonitor.h"
#include "platform/linux/QtApplicationActivity.h"
#include "platform/linux/QtHttpClient.h"
#include "platform/linux/SecretServiceKeychain.h"
#include "platform/linux/SocketConnectProbe.h"
#include "platform/linux/SocketTlsReachability.h"
#include "platform/linux/SocketVPNTunnel.h"
#include "platform/linux/SqliteKeyValueStore.h"
#include "platform/linux/SystemNameResolver.h"
#include "platform/linux/TunnelClient.h"
#include "platform/linux/TunnelExtensionActivation.h"
#include "platform/linux/TunnelNotifications.h"
#include "vpn/SessionState.h"
#include "vpn/VPNManager.h"

#include <QGuiApplication>

#include <memory>

namespace tavik {

class AppServices {
public:
    // Opens the stores and connects to the tunnel service; nothing here waits for the network or the service, so a
    // machine without either still gets its window at once. start() then restores the session and follows the system.
    AppServices(QGuiApplication& application, std::unique_ptr<KeyValueStore> preferences);
    ~AppServices();
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    void start();

private:
    static QString tunnelSocketPath(const AppGroup& group);

public:
    SystemClock clock;
    LinuxDeviceFacts device;
    std::unique_ptr<KeyValueStore> preferencesStore;
    KeyValueStore& preferences = *preferencesStore;
    LinuxAppGroup group;
    SecretServiceKeychain keychainStore;
    KeychainManager keychain {keychainStore};
    DeviceIdentity identity {keychainStore, group, device};
    Notifications notifications;
    LogStore log {group, clock, device};

    QtHttpClient http {clock};
    APIFallbackState fallbackState {clock};
    APIFallbackTransport transport;
    APIClient api;
    SystemNameResolver resolver;
    SocketConnectProbe connectProbe {
        clock, systemLinks, [this](const QString& line) { log.log(LogCategory::net, line); }};

    TunnelClient tunnelClient {tunnelSocketPath(group), clock};
    SocketVPNTunnel tunnel {tunnelClient};
    TunnelNotifications crossProcess {tunnelClient};
    TunnelExtensionActivation extension {tunnelClient, clock};
    NetlinkPathMonitor path {clock};
    QtApplicationActivity activity;
    SocketTlsReachability reachability {resolver, clock};
    BundleLocation location;

    SessionState state {preferences, group, log};
    ServersCache catalogue {api, preferences, group, clock};
    PingManager pings {preferences, state, resolver, connectProbe, clock};
    CatalogueAccess catalogueAccess {catalogue, pings};
    BypassPlanStore bypassPlan {group, clock};
    AccessConfiguration access;
    ServerDisplayNames displayNames;
    SubscriptionCache subscriptionCache {preferences, clock};
    RemoteAppConfigStore remoteConfig {api, group};
    VPNManager manager;
};

} // namespace tavik
