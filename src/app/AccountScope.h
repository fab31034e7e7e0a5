// Everything that belongs to one signed-in account: the sidebar shell, the connection screen and its server list,
// the support section with its chat and the log viewer, the profile with its sheets, and the plans with the purchase
// flow. One scope is made at each sign-in and destroyed at its sign-out, so that the next account starts from
// nothing the last one left; the stores that the whole application shares (the session, the catalogue, the support
// conversation) outlive it and forget an account in their own way.
#pragma once

#include "app/ShellModel.h"
#include "screens/connection/ConnectionModel.h"
#include "screens/connection/ServerListModel.h"
#include "screens/profile/PlanPickerModel.h"
#include "screens/profile/ProfileModel.h"
#include "screens/profile/PurchaseFlowStore.h"
#include "screens/support/LogViewModel.h"
#include "screens/support/SupportChatModel.h"
#include "screens/support/SupportTabModel.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace tavik {

class AppGroup;
class DeviceFacts;
class FileDialogs;
class KeyValueStore;
class LogStore;
class SubscriptionCache;
class SupportAttachments;
class UserNotifications;

class AccountScope : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made at each sign-in by the application")
    Q_PROPERTY(tavik::ShellModel* shell READ shell CONSTANT)
    Q_PROPERTY(tavik::ConnectionModel* connection READ connection CONSTANT)
    Q_PROPERTY(tavik::ServerListModel* serverList READ serverList CONSTANT)
    Q_PROPERTY(tavik::SupportTabModel* supportTab READ supportTab CONSTANT)
    Q_PROPERTY(tavik::SupportChatModel* supportChat READ supportChat CONSTANT)
    Q_PROPERTY(tavik::LogViewModel* logView READ logView CONSTANT)
    Q_PROPERTY(tavik::ProfileModel* profile READ profile CONSTANT)
    Q_PROPERTY(tavik::PlanPickerModel* planPicker READ planPicker CONSTANT)
    Q_PROPERTY(tavik::PurchaseFlowStore* purchaseFlow READ purchaseFlow CONSTANT)

public:
    // What outlives the account.
    struct Services {
        VPNManager& manager;
        AccessConfiguration& access;
        APIClient& api;
        RemoteAppConfigStore& remoteConfig;
        KeyValueStore& preferences;
        AppGroup& group;
        SubscriptionCache& subscriptionCache;
        ServerDisplayNames& displayNames;
        ServersCache& catalogue;
        PingManager& pings;
        ApplicationActivity& activity;
        UserNotifications& userNotifications;
        ServerListRequest& serverListRequest;
        SupportChatStore& supportChat;
        SupportAttachments& supportAttachments;
        FileDialogs& fileDialogs;
        UrlOpener& urlOpener;
        LogStore& log;
        const DeviceFacts& device;
        Notifications& notifications;
        Clock& clock;
    };
    struct Settings {
        // The support bot in Telegram, where the support section sends people while the chat is off.
        QUrl supportBotLink;
        PlanPickerModel::Addresses payment;
        ProfileModel::Settings profile;
        // The ways in that the sign-in methods screen links and adds.
        SignInMethodsModel::Identity identity;
    };

    AccountScope(Services services, Settings settings, QObject* parent = nullptr);
    ~AccountScope() override;

    ShellModel* shell() { return &m_shell; }
    ConnectionModel* connection() { return &m_connection; }
    ServerListModel* serverList() { return &m_serverList; }
    SupportTabModel* supportTab() { return &m_supportTab; }
    SupportChatModel* supportChat() { return &m_supportChatModel; }
    LogViewModel* logView() { return &m_logView; }
    ProfileModel* profile() { return &m_profile; }
    PlanPickerModel* planPicker() { return &m_planPicker; }
    PurchaseFlowStore* purchaseFlow() { return &m_purchaseFlow; }

Q_SIGNALS:
    // The account signed out from its profile, or deleted itself there.
    void signedOut();

private:
    // The purchase flow first: the connection screen and the profile present the plans through it.
    PurchaseFlowStore m_purchaseFlow;
    ShellModel m_shell;
    ConnectionModel m_connection;
    ServerListModel m_serverList;
    SupportTabModel m_supportTab;
    SupportChatModel m_supportChatModel;
    LogViewModel m_logView;
    PlanPickerModel m_planPicker;
    ProfileModel m_profile;
};

} // namespace tavik
