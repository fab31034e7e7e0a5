// The whole application in one object: its objects over this machine's services, the desktop's services, the
// models of its screens and the window that shows them. The program makes one; a test that drives the real window
// makes one too.
#pragma once

#include "app/AccountScope.h"
#include "app/AppDelegate.h"
#include "app/AppServices.h"
#include "app/DeepLinks.h"
#include "app/DeferredIncubation.h"
#include "app/RootModel.h"
#include "app/StartUp.h"
#include "app/ThemeFollower.h"
#include "app/WindowScopes.h"
#include "platform/linux/BrowserIdentityProvider.h"
#include "platform/linux/DesktopNotifications.h"
#include "platform/linux/DesktopUrlOpener.h"
#include "platform/linux/PortalAppearance.h"
#include "platform/linux/PortalFileDialogs.h"
#include "platform/linux/SoftwarePasskeyAuthenticator.h"
#include "screens/signin/AppleSignInManager.h"
#include "screens/signin/GoogleSignInManager.h"
#include "screens/signin/PasskeyConsentModel.h"
#include "screens/support/SupportAttachments.h"
#include "screens/support/SupportChatStore.h"
#include "system/MacAppUpdater.h"
#include "system/MacMenuBarManager.h"
#include "system/MenuBarModel.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <thread>

namespace tavik {

class Application {
public:
    Application(QGuiApplication& application, std::unique_ptr<KeyValueStore> preferences);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Makes the window and starts what runs behind it; the links are those the application was started with.
    // False when the window cannot be made.
    bool start(const QStringList& links);
    // Links that reach the application while it runs.
    void open(const QStringList& links);

    QQuickWindow* window() const;
    AppServices& services() { return m_services; }
    MacAppUpdater& updater() { return m_updater; }
    MenuBarModel& menuBar() { return m_menuBarModel; }
    // The sign-in screen's model and the signed-in account's scope, as the window has them now.
    WindowScopes& scopes() { return m_scopes; }
    // The program to start once this one has ended: the bundle's after an update or a move; empty otherwise.
    const QString& relaunchProgram() const { return m_relaunchProgram; }

private:
    void showWindow();
    void relaunch(const QString& program);
    // A sign-in screen's model, for one showing of that screen.
    std::unique_ptr<LoginModel> makeSignIn();
    // The objects of an account that has just signed in.
    std::unique_ptr<AccountScope> makeAccount();
    // What the sign-in methods screen links and adds with: the identity providers this build has, and passkeys.
    SignInMethodsModel::Identity accountIdentity();
    Task<QString> appleIdentityToken(std::stop_token stop);
    Task<QJsonObject> passkeyRegistration(PasskeyRegisterOptions options, std::stop_token stop);

    // First, so that it runs while everything after it is made.
    std::jthread m_warmUp;
    AppServices m_services;
    DesktopNotifications m_userNotifications;
    PortalAppearance m_appearance;
    DesktopUrlOpener m_urlOpener;
    ServerListRequest m_serverListRequest;
    QString m_relaunchProgram;
    MacAppUpdater m_updater;
    MenuBarModel m_menuBarModel;
    MacMenuBarManager m_menuBar;
    DeepLinks m_deepLinks;
    AppDelegate m_delegate;
    StartUp m_startUp;
    RootModel m_root;
    // The support conversation, which forgets an account at its sign-out; the account's screens load it in their own
    // tasks, so it outlives them.
    SupportChatStore m_supportChat;
    // Passkeys and the identity providers: one of each for the whole application.
    PasskeyConsentModel m_passkeyConsent;
    SoftwarePasskeyAuthenticator m_passkeys;
    BrowserIdentityProvider m_identityProvider;
    GoogleSignInManager m_google;
    AppleSignInManager m_apple;
    // The pictures and documents of the support chat, and the desktop's file chooser.
    PortalFileDialogs m_fileDialogs;
    SupportAttachments m_supportAttachments;
    // After everything their objects use, and before the window that shows them.
    WindowScopes m_scopes;
    // Before the engine, which holds on to it.
    DeferredIncubation m_incubation;
    // Last, so that the window goes before the models it shows.
    QQmlApplicationEngine m_engine;
    std::unique_ptr<ThemeFollower> m_themeFollower;
};

} // namespace tavik
