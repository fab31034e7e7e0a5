#include "app/AppServices.h"

#include "BuildSettings.h"

namespace tavik {

AppServices::AppServices(QGuiApplication& application, std::unique_ptr<KeyValueStore> preferences)
    : preferencesStore(std::move(preferences))
    , transport(http, fallbackState, clock, {QUrl(settings::apiBaseUrl), QUrl(settings::fallbackApiBaseUrl)})
    , api(transport, http, keychain, identity, device, this->preferences, notifications, log, clock,
          {settings::apiBaseUrl, settings::ipInfoUrl})
    , activity(application)
    , access({state, api, this->preferences, group, log, keychain, clock, resolver, catalogueAccess, bypassPlan})
    , displayNames(this->preferences, device, transport, settings::apiBaseUrl, clock)
    , manager({tunnel, path, activity, crossProcess, reachability, extension, location, http, resolver},
          {state, access, catalogue, pings, bypassPlan, displayNames, api, keychain, identity, subscriptionCache,
              notifications, log, clock},
          {settings::providerBundleIdentifier, settings::apiBaseUrl, settings::dohPrimaryOrigin,
              settings::dohSecondaryOrigin, settings::probeOrigins, settings::udpBlockedNotification,
              settings::protocolFallbackNotification})
{
    // The connections kept for reuse were opened on the way the tunnel has just opened or closed: through the
    // tunnel their packets would find no one to take them, and after it they would find no tunnel. So the requests
    // from then on open their own.
    QObject::connect(&state, &SessionState::statusChanged, &state, [this] {
        if (state.status() == VPNStatus::connected || state.status() == VPNStatus::disconnected)
            http.renewConnections();
    });
}

AppServices::~AppServices() = default;

void AppServices::start()
{
    manager.start();
}

QString AppServices::tunnelSocketPath(const AppGroup& group)
{
    return group.containerPath().value_or(QString()) + QStringLiteral("/tunnel.sock");
}

} // namespace tavik
