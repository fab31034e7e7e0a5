// The profile screen's state and every decision on it: the account (name, address, avatar) from its cache at once
// and from the service on each showing and on "RefreshProfile"; the subscription and its traffic; the week's
// statistics; the protocol picker and the always-on switch of the VPN session; the purchase action, offered while
// the service allows purchase links; the sheets of the address, the sign-in methods and the deletion; the log
// viewer's entry, which the window supplies; and the sign-out, which stops the tunnel before the session goes.
#pragma once

#include "base/TaskScope.h"
#include "models/User.h"
#include "models/UserStats.h"
#include "screens/profile/DeleteAccountModel.h"
#include "screens/profile/EmailManagementModel.h"
#include "screens/profile/ProfileCache.h"
#include "screens/profile/SignInMethodsModel.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <stop_token>

namespace tavik {

class APIClient;
class Clock;
class DeviceFacts;
class KeyValueStore;
class Notifications;
class PurchaseFlowStore;
class RemoteAppConfigStore;
class UrlOpener;
class VPNManager;

class ProfileModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application's wiring")

    // The account.
    Q_PROPERTY(bool hasUser READ hasUser NOTIFY userChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY userChanged)
    Q_PROPERTY(QString email READ email NOTIFY userChanged)
    Q_PROPERTY(QString initials READ initials NOTIFY userChanged)
    Q_PROPERTY(QString avatarSource READ avatarSource NOTIFY avatarChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
    // The last reload failed: what is shown is the cache.
    Q_PROPERTY(bool showsCachedProfile READ showsCachedProfile NOTIFY loadingChanged)
    // The subscription card.
    Q_PROPERTY(QString subscriptionTitle READ subscriptionTitle NOTIFY userChanged)
    Q_PROPERTY(QString subscriptionDetail READ subscriptionDetail NOTIFY userChanged)
    // "positive", "pending" or "critical".
    Q_PROPERTY(QString subscriptionTone READ subscriptionTone NOTIFY userChanged)
    Q_PROPERTY(QString trafficText READ trafficText NOTIFY userChanged)
    // 0 to 1 of the data limit; below 0 without one.
    Q_PROPERTY(double trafficFraction READ trafficFraction NOTIFY userChanged)
    Q_PROPERTY(bool canPurchase READ canPurchase NOTIFY purchaseChanged)
    Q_PROPERTY(QString purchaseTitle READ purchaseTitle NOTIFY userChanged)
    // The week.
    Q_PROPERTY(bool hasStats READ hasStats NOTIFY statsChanged)
    Q_PROPERTY(QString weekDataText READ weekDataText NOTIFY statsChanged)
    Q_PROPERTY(QString weekSessionsText READ weekSessionsText NOTIFY statsChanged)
    // One map a day: label, fraction (0 to 1 of the busiest day), value.
    Q_PROPERTY(QVariantList weekDays READ weekDays NOTIFY statsChanged)
    // The VPN session's choices.
    Q_PROPERTY(QVariantList protocolOptions READ protocolOptions NOTIFY protocolChanged)
    Q_PROPERTY(bool alwaysOn READ alwaysOn WRITE setAlwaysOn NOTIFY alwaysOnChanged)
    // The sign-out question.
    Q_PROPERTY(bool showingSignOutAlert READ showingSignOutAlert NOTIFY signOutChanged)
    Q_PROPERTY(bool isSigningOut READ isSigningOut NOTIFY signOutChanged)
    Q_PROPERTY(tavik::EmailManagementModel* emailSheet READ emailSheet CONSTANT)
    Q_PROPERTY(tavik::SignInMethodsModel* signInMethods READ signInMethods CONSTANT)
    Q_PROPERTY(tavik::DeleteAccountModel* deleteAccount READ deleteAccount CONSTANT)

public:
    struct Services {
        APIClient& api;
        VPNManager& manager;
        RemoteAppConfigStore& remoteConfig;
        PurchaseFlowStore& purchaseFlow;
        KeyValueStore& preferences;
        Notifications& notifications;
        UrlOpener& urls;
        const DeviceFacts& device;
        Clock& clock;
    };
    struct Settings {
        // "@" and the service's relay domain: the address of an account that has no real one yet.
        QString relayEmailDomain;
    };

    ProfileModel(
        Services services, Settings settings, SignInMethodsModel::Identity identity, QObject* parent = nullptr);
    ~ProfileModel() override;

    bool hasUser() const { return m_user.has_value(); }
    const std::optional<User>& user() const { return m_user; }
    QString displayName() const;
    QString email() const;
    QString initials() const;
    QString avatarSource() const;
    bool isLoading() const { return m_isLoading; }
    bool showsCachedProfile() const { return m_loadFailed && m_user; }
    QString subscriptionTitle() const;
    QString subscriptionDetail() const;
    QString subscriptionTone() const;
    QString trafficText() const;
    double trafficFraction() const;
    bool canPurchase() const;
    QString purchaseTitle() const;
    bool hasStats() const { return m_stats.has_value(); }
    QString weekDataText() const;
    QString weekSessionsText() const;
    QVariantList weekDays() const;
    QVariantList protocolOptions() const;
    bool alwaysOn() const;
    void setAlwaysOn(bool on);
    bool showingSignOutAlert() const { return m_showingSignOutAlert; }
    bool isSigningOut() const { return m_isSigningOut; }
    const QList<PasskeyItem>& passkeys() const { return m_passkeys; }
    EmailManagementModel* emailSheet() { return &m_emailSheet; }
    SignInMethodsModel* signInMethods() { return &m_signInMethods; }
    DeleteAccountModel* deleteAccount() { return &m_deleteAccount; }

    // Each time the screen is shown: the remote configuration and the profile load. From then until it disappears,
    // the screen also reloads on "RefreshProfile".
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void disappeared();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void selectProtocol(int row);
    Q_INVOKABLE void purchase();
    Q_INVOKABLE void openEmailSheet();
    Q_INVOKABLE void openSignInMethods();
    Q_INVOKABLE void openDeleteAccount();
    Q_INVOKABLE void openDiagnostics();
    Q_INVOKABLE void askSignOut();
    Q_INVOKABLE void cancelSignOut();
    Q_INVOKABLE void confirmSignOut();

    // Never throws: a failure keeps what the cache showed.
    Task<> loadProfile(std::stop_token stop = {});
    // Stops the tunnel and forgets the account in it, then ends the session.
    Task<> signOut(std::stop_token stop = {});

Q_SIGNALS:
    void userChanged();
    void avatarChanged();
    void loadingChanged();
    void purchaseChanged();
    void statsChanged();
    void protocolChanged();
    void alwaysOnChanged();
    void signOutChanged();
    // The log viewer is asked for; the window pushes it.
    void diagnosticsRequested();
    // The session ended here; the window returns to the sign-in screen.
    void signedOut();

private:
    Task<> loadAvatar(std::stop_token stop);
    Task<> loadStats(std::stop_token stop);
    void setUser(std::optional<User> user);

    Services m_services;
    ProfileCache m_cache;
    std::optional<User> m_user;
    std::optional<QByteArray> m_avatar;
    QList<PasskeyItem> m_passkeys;
    std::optional<UserStats> m_stats;
    bool m_isLoading = false;
    bool m_loadFailed = false;
    bool m_showingSignOutAlert = false;
    bool m_isSigningOut = false;
    EmailManagementModel m_emailSheet;
    SignInMethodsModel m_signInMethods;
    DeleteAccountModel m_deleteAccount;
    // "RefreshProfile" heard while the screen is shown.
    QMetaObject::Connection m_refreshing;
    TaskScope m_loads;
    // Last, so that the sign-out ends before anything it uses goes.
    TaskScope m_tasks;
};

} // namespace tavik
