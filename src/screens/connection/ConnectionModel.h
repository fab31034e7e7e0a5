// The connection screen's state and every decision on it: what a press on the power button means (disconnect,
// subscription alert, server list, the VPN permission explainer once, connect), the last known subscription status
// and its reload, the automatic choice of a server and the switch to a server by id, the alerts and their texts, the
// routing-mode selector and its region picker, and the texts of the panels. The view only lays these out.
//
// Everything belongs to the main thread. Work started by a press or a notification runs in the model's own scope
// and ends with it; moving a live connection belongs to the VPN manager, which outlives the screen.
#pragma once

#include "base/Clock.h"
#include "base/TaskScope.h"
#include "models/ConnectionFailureCause.h"
#include "models/DirectRoutingRegion.h"
#include "screens/connection/RegionPickerModel.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

namespace tavik {

class AccessConfiguration;
class APIClient;
class AppGroup;
class KeyValueStore;
class Notifications;
class RemoteAppConfigStore;
class ServerDisplayNames;
class SessionState;
class SubscriptionCache;
class VPNManager;
struct Server;

class ConnectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application's wiring")

    // The power button.
    Q_PROPERTY(QString pose READ pose NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    // The application is in front; the button breathes only then.
    Q_PROPERTY(bool applicationActive READ applicationActive NOTIFY changed)
    Q_PROPERTY(QString powerAccessibleName READ powerAccessibleName NOTIFY changed)
    Q_PROPERTY(QString powerAccessibleValue READ powerAccessibleValue NOTIFY changed)
    Q_PROPERTY(QString powerAccessibleHint READ powerAccessibleHint NOTIFY changed)
    // The subscription badge.
    Q_PROPERTY(bool badgeShown READ badgeShown NOTIFY changed)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY changed)
    Q_PROPERTY(QString badgeIcon READ badgeIcon NOTIFY changed)
    Q_PROPERTY(QString badgeTone READ badgeTone NOTIFY changed)
    Q_PROPERTY(bool badgePremium READ badgePremium NOTIFY changed)
    // The status panel and the routing-mode selector.
    Q_PROPERTY(bool idle READ idle NOTIFY changed)
    Q_PROPERTY(bool switching READ switching NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString statusTone READ statusTone NOTIFY changed)
    Q_PROPERTY(bool showsModeSelector READ showsModeSelector NOTIFY changed)
    Q_PROPERTY(bool splitSelected READ splitSelected NOTIFY changed)
    Q_PROPERTY(QString splitFlag READ splitFlag NOTIFY changed)
    // The statistics panel.
    Q_PROPERTY(QString connectionTimeText READ connectionTimeText NOTIFY statisticsChanged)
    Q_PROPERTY(QString bytesText READ bytesText NOTIFY statisticsChanged)
    Q_PROPERTY(bool serverTrafficShown READ serverTrafficShown NOTIFY statisticsChanged)
    Q_PROPERTY(QString uploadText READ uploadText NOTIFY statisticsChanged)
    Q_PROPERTY(QString downloadText READ downloadText NOTIFY statisticsChanged)
    Q_PROPERTY(QString uploadAccessibleName READ uploadAccessibleName NOTIFY statisticsChanged)
    Q_PROPERTY(QString downloadAccessibleName READ downloadAccessibleName NOTIFY statisticsChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY statisticsChanged)
    // The card of the selected server.
    Q_PROPERTY(bool hasServer READ hasServer NOTIFY changed)
    Q_PROPERTY(QString serverId READ serverId NOTIFY changed)
    Q_PROPERTY(QString serverCountryCode READ serverCountryCode NOTIFY changed)
    Q_PROPERTY(QString serverName READ serverName NOTIFY changed)
    Q_PROPERTY(QString serverCountry READ serverCountry NOTIFY changed)
    Q_PROPERTY(bool serverShowsLteBadge READ serverShowsLteBadge NOTIFY changed)
    // The server list overlay and the region picker sheet.
    Q_PROPERTY(bool serverSheetShown READ serverSheetShown NOTIFY changed)
    Q_PROPERTY(bool regionPickerShown READ regionPickerShown NOTIFY changed)
    Q_PROPERTY(tavik::RegionPickerModel* regionPicker READ regionPicker CONSTANT)
    // The alert on top, if any: "subscription", "explainer", "udpBlocked", "failure" or "".
    Q_PROPERTY(QString alert READ alert NOTIFY changed)
    Q_PROPERTY(QString alertTitle READ alertTitle NOTIFY changed)
    Q_PROPERTY(QString alertMessage READ alertMessage NOTIFY changed)
    // The alert's action button; none when empty. The other button closes the alert.
    Q_PROPERTY(QString alertActionText READ alertActionText NOTIFY changed)
    Q_PROPERTY(QString alertCloseText READ alertCloseText NOTIFY changed)
    // A command the alert's message asks the user to run, shown apart to be copied; empty when there is none.
    Q_PROPERTY(QString alertCommand READ alertCommand NOTIFY changed)

public:
    struct Services {
        VPNManager& manager;
        AccessConfiguration& access;
        APIClient& api;
        RemoteAppConfigStore& remoteConfig;
        // The user's preferences: the cached subscription status and the explainer's mark.
        KeyValueStore& preferences;
        AppGroup& group;
        SubscriptionCache& subscriptionCache;
        const ServerDisplayNames& displayNames;
        Notifications& notifications;
        Clock& clock;
    };

    static inline const QString kCachedSubscriptionStatus = QStringLiteral("cached_subscription_status");
    static inline const QString kPermissionExplained = QStringLiteral("vpn_permission_explained");
    // presentPlans is the purchase flow's delayed presentation of the plans sheet, which lets the subscription alert
    // close first and shows the sheet only while the service allows purchase links.
    using PresentPlans = std::function<Task<>(std::stop_token)>;
    ConnectionModel(Services services, PresentPlans presentPlans, QObject* parent = nullptr);
    ~ConnectionModel() override;

    // ---- What the view calls ----

    // Each time the screen is shown: the profile load, the access-configuration refresh and the automatic server
    // choice, in order. A second call starts them again; disappeared() ends them. The notifications that the screen
    // answers ("OpenServerList", "SelectServer", "VPNConnectionFailed"…) are heard only in between, and what the
    // screen showed (the list, the region picker, an alert) goes when it disappears.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void disappeared();
    // The power button's press; nothing while the button is busy.
    Q_INVOKABLE void pressPower();
    Q_INVOKABLE void openServerSheet();
    Q_INVOKABLE void closeServerSheet();
    Q_INVOKABLE void selectSplitMode();
    Q_INVOKABLE void selectFullMode();
    // A row of the region picker; the picker closes.
    Q_INVOKABLE void pickRegion(int row);
    Q_INVOKABLE void closeRegionPicker();
    // The alert on top: its action button, or any way of closing it.
    Q_INVOKABLE void acceptAlert();
    Q_INVOKABLE void dismissAlert();
    // The mascot's palette of a pose: rabbit, core, light (colours) and halo (0 to 1).
    Q_INVOKABLE static QVariantMap rabbitLook(const QString& pose, bool dark);

    // ---- State ----

    const std::optional<QString>& subscriptionStatus() const { return m_subscriptionStatus; }
    bool hasActiveSubscription() const;
    bool subPromptIsNew() const { return m_subPromptIsNew; }
    bool subscriptionAlertShown() const { return m_subscriptionAlert; }
    bool explainerShown() const { return m_explainer; }
    bool failureAlertShown() const { return m_failureAlert; }
    ConnectionFailureCause failureCause() const { return m_failureCause; }
    const std::optional<QString>& failureDetail() const { return m_failureDetail; }
    // For the failure alert: detail when present, else the cause's message; then the settings page, if it came.
    QString failureMessage() const;
    bool failureOffersServerList() const;

    QString pose() const;
    bool busy() const;
    bool connected() const;
    bool applicationActive() const;
    QString powerAccessibleName() const;
    QString powerAccessibleValue() const;
    QString powerAccessibleHint() const;
    bool badgeShown() const { return m_subscriptionStatus.has_value(); }
    QString badgeText() const;
    QString badgeIcon() const;
    QString badgeTone() const;
    bool badgePremium() const;
    bool idle() const;
    bool switching() const;
    QString statusText() const;
    // "muted", "pending", "positive" or "critical".
    QString statusTone() const;
    bool showsModeSelector() const;
    bool splitSelected() const;
    QString splitFlag() const;
    QString connectionTimeText() const;
    QString bytesText() const;
    bool serverTrafficShown() const;
    QString uploadText() const;
    QString downloadText() const;
    QString uploadAccessibleName() const;
    QString downloadAccessibleName() const;
    QString totalText() const;
    bool hasServer() const;
    QString serverId() const;
    QString serverCountryCode() const;
    QString serverName() const;
    QString serverCountry() const;
    bool serverShowsLteBadge() const;
    bool serverSheetShown() const { return m_serverSheet; }
    bool regionPickerShown() const { return m_regionPickerShown; }
    RegionPickerModel* regionPicker() { return &m_regionPicker; }
    QString alert() const;
    QString alertTitle() const;
    QString alertMessage() const;
    QString alertActionText() const;
    QString alertCloseText() const;
    QString alertCommand() const;

    // ---- The operations behind them, awaitable for whoever wants their end ----

    Task<> loadSubscriptionStatus(std::stop_token stop = {});
    Task<> autoSelectServer(std::stop_token stop = {});
    Task<> selectServer(QString id, std::stop_token stop = {});
    Task<> toggleConnection(std::stop_token stop = {});

Q_SIGNALS:
    void changed();
    void statisticsChanged();

private:
    Task<> appear(std::stop_token stop);
    Task<> disconnectQuietly(std::stop_token stop);
    void handleConnectionFailed(const QString& cause, const QString& detail);
    void handleSubscriptionExpired();
    void reconnectAfterRoutingChange();
    void setSubscriptionStatus(const QString& status);
    void listen();
    void stopListening();
    void setServerSheetShown(bool shown);
    void startToggle();
    std::optional<Server> selectedServer() const;

    Services m_services;
    SessionState& m_state;
    PresentPlans m_presentPlans;

    std::optional<QString> m_subscriptionStatus;
    bool m_serverSheet = false;
    bool m_regionPickerShown = false;
    bool m_subscriptionAlert = false;
    bool m_subPromptIsNew = false;
    bool m_explainer = false;
    bool m_failureAlert = false;
    ConnectionFailureCause m_failureCause = ConnectionFailureCause::unknown;
    std::optional<QString> m_failureDetail;
    // The tunnel service's settings page: asked for and waiting for its failure, then shown with it.
    struct SettingsPage {
        QString instructions;
        QString command;
    };
    std::optional<SettingsPage> m_settingsPage;
    std::optional<SettingsPage> m_failureSettingsPage;
    RegionPickerModel m_regionPicker;
    // The notifications heard while the screen is shown.
    std::vector<QMetaObject::Connection> m_listening;

    // Last, so that their tasks end before anything they use goes.
    TaskScope m_appearance;
    TaskScope m_tasks;
};

} // namespace tavik
