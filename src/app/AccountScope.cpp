/*
 * Builds the screen models from one set of services and ties them together. The purchase flow is
 * the shared piece: the connection model calls it after a delay, the plan picker and the profile
 * receive it, and each activation of the application is reported to it. The shell follows the
 * support chat, and the profile's sign-out leaves through the scope's own signal.
 */
#include "app/AccountScope.h"

#include <QQmlEngine>

namespace tavik {

// Members are built in the order in which the class declares them, not in the order of this list,
// so m_purchaseFlow has to stay declared before the models that receive it. Each move takes a
// different part of settings, so none empties what another needs.
AccountScope::AccountScope(Services services, Settings settings, QObject* parent)
    : QObject(parent)
    , m_purchaseFlow(services.remoteConfig, services.notifications, services.clock)
    , m_shell({services.remoteConfig, services.activity, services.userNotifications, services.notifications,
          services.serverListRequest, services.clock})
    , m_connection(
          {services.manager, services.access, services.api, services.remoteConfig, services.preferences, services.group,
              services.subscriptionCache, services.displayNames, services.notifications, services.clock},
          [this](std::stop_token stop) { return m_purchaseFlow.presentAfterDelay(stop); })
    , m_serverList({services.manager, services.access, services.catalogue, services.pings, services.displayNames,
          services.api, services.notifications, services.clock})
    , m_supportTab({services.remoteConfig, services.urlOpener, std::move(settings.supportBotLink)})
    , m_supportChatModel({services.supportChat, services.supportAttachments, services.fileDialogs, services.urlOpener,
          services.notifications, services.clock})
    , m_logView({services.log, services.supportChat, services.remoteConfig, services.fileDialogs,
          services.notifications, services.clock})
    , m_planPicker(
          {services.api, m_purchaseFlow, services.urlOpener, services.device, services.notifications, services.log},
          std::move(settings.payment))
    , m_profile({services.api, services.manager, services.remoteConfig, m_purchaseFlow, services.preferences,
                    services.notifications, services.urlOpener, services.device, services.clock},
          std::move(settings.profile), std::move(settings.identity))
{
    // The window's engine reads them through this scope, and never takes them for its own.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    // The models are members, not objects allocated on their own, so the engine's garbage
    // collector must not delete them. A new model belongs in this list too.
    for (QObject* model : std::initializer_list<QObject*> {&m_purchaseFlow, &m_shell, &m_connection, &m_serverList,
             &m_supportTab, &m_supportChatModel, &m_logView, &m_planPicker, &m_profile})
        QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);

    m_shell.followSupportChat(services.supportChat);
    // Each activation may be the return from the payment page.
    connect(&services.activity, &ApplicationActivity::didBecomeActive, &m_purchaseFlow,
        [this] { m_purchaseFlow.handleAppActivation(); });
    // This runs while m_profile is still emitting, so a directly connected listener must not
    // destroy the scope on the spot; deleteLater lets the call finish first.
    connect(&m_profile, &ProfileModel::signedOut, this, &AccountScope::signedOut);
}

AccountScope::~AccountScope() = default;

} // namespace tavik
