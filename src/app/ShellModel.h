// The main window of a signed-in user: a sidebar of three sections and the screen of the chosen one. The selection
// follows the rest of the product too — a server-list request from outside the window, a click on a support reply,
// a refused connect from the menu bar — and a change made while the window is not the active one is undone.
#pragma once

#include "access/RemoteAppConfigStore.h"
#include "base/Clock.h"
#include "base/Notifications.h"
#include "base/TaskScope.h"
#include "platform/ApplicationActivity.h"
#include "platform/UserNotifications.h"
#include "screens/support/SupportChatStore.h"
#include "system/ServerListRequest.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavik {

class ShellModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(int selectedTab READ selectedTab WRITE pick NOTIFY selectedTabChanged)
    Q_PROPERTY(QVariantList sections READ sections CONSTANT)
    Q_PROPERTY(int supportUnread READ supportUnread NOTIFY supportUnreadChanged)

public:
    // The tab numbers; any other number shows the connection screen.
    enum Tab { Home = 0, Support = 1, Profile = 2 };
    Q_ENUM(Tab)

    static constexpr Duration serverListDelay = std::chrono::milliseconds(150);

    struct Services {
        RemoteAppConfigStore& remoteConfig;
        ApplicationActivity& activity;
        UserNotifications& userNotifications;
        Notifications& notifications;
        ServerListRequest& serverListRequest;
        Clock& clock;
    };
    struct Section {
        int tag;
        const char* titleKey;
        QString symbol;
        bool isAssetSymbol;
    };
    // In the order of the sidebar, which is also the order of the shortcuts Ctrl+1 to Ctrl+3.
    static const std::array<Section, 3> macSections;

    explicit ShellModel(Services services, QObject* parent = nullptr);

    int selectedTab() const { return m_selectedTab; }
    int lastActiveTab() const { return m_lastActiveTab; }
    QVariantList sections() const;

    // The user picked a section in the sidebar; kept only while the window is the active one.
    void pick(int tab);
    // Selects a tab whatever the window's state: the shortcuts and the product's own requests.
    Q_INVOKABLE void selectTab(int tab);
    // Each time the shell is shown.
    Q_INVOKABLE void appeared();

    // The support chat whose unread count the sidebar shows, and which the shell keeps fresh: when it is shown, when
    // the application becomes active and when a reply arrives.
    void followSupportChat(SupportChatStore& store);
    int supportUnread() const { return m_supportChat ? m_supportChat->unreadForDisplay() : 0; }

Q_SIGNALS:
    void selectedTabChanged();
    void supportUnreadChanged();

private:
    void serveServerListRequest();
    Task<> openServerListSoon(std::stop_token stop);
    void becameActive();
    void reloadSupportChat();

    Services m_services;
    int m_selectedTab = Home;
    int m_lastActiveTab = Home;
    SupportChatStore* m_supportChat = nullptr;
    TaskScope m_tasks;
};

} // namespace tavik
