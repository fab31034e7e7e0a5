// The access configuration of the signed-in account: the share link stored for the selected server, the
// subscription's links and the endpoint lists derived from them, the proxy-core configurations with the automatic
// Wi-Fi and LTE entries, and the LTE bypass candidates that the tunnel service may fall back to on its own.
//
// Everything runs on the main thread. Work that nobody awaits runs in the object's own task scope. Everything of an
// account is forgotten at sign-out, and work of that account still in flight stores nothing afterwards.
#pragma once

#include "access/AccessCatalogue.h"
#include "access/AccessState.h"
#include "access/BypassPlanStore.h"
#include "access/StoredLink.h"
#include "api/APIClient.h"
#include "base/Clock.h"
#include "base/TaskScope.h"
#include "models/KeychainManager.h"
#include "models/LogStore.h"
#include "models/SubscriptionAutoEntry.h"
#include "models/XrayServerConfig.h"
#include "platform/KeyValueStore.h"
#include "platform/NameResolver.h"

#include <QObject>
#include <QStringList>

#include <optional>
#include <stop_token>

namespace tavik {

class AccessConfiguration {
public:
    // Standard-suite keys.
    static inline const QString kSubscriptionUrl = QStringLiteral("vpn_subscription_url");
    static inline const QString kXrayConfigsCache = QStringLiteral("vpn_xray_configs_cache");
    static inline const QString kCachedSubscriptionStatus = QStringLiteral("cached_subscription_status");
    // App-group keys.
    static inline const QString kWidgetSubscriptionLinks = QStringLiteral("widget_subscription_links");
    static inline const QString kGrpcEndpoints = QStringLiteral("vpn_grpc_endpoints");
    static inline const QString kVlessEndpoints = QStringLiteral("vpn_vless_endpoints");
    static inline const QString kBypassCandidates = QStringLiteral("vpn_bypass_candidates");

    // A refresh that has not ended by then no longer holds back the calls after it; it goes on all the same.
    static constexpr Duration configRefreshTimeout = std::chrono::seconds(15);
    // The spacing of the background subscription refresh and of the automatic entries' refresh.
    static constexpr Duration backgroundRefreshSpacing = std::chrono::seconds(600);
    // At most this many bypass candidates are offered to the tunnel service.
    static constexpr qsizetype maximumBypassCandidates = 5;

    struct Services {
        AccessState& state;
        APIClient& api;
        // The standard preferences.
        KeyValueStore& preferences;
        AppGroup& appGroup;
        LogStore& log;
        KeychainManager& keychain;
        Clock& clock;
        NameResolver& resolver;
        AccessCatalogue& catalogue;
        BypassPlanStore& bypassPlan;
    };
    explicit AccessConfiguration(Services services);
    AccessConfiguration(const AccessConfiguration&) = delete;
    AccessConfiguration& operator=(const AccessConfiguration&) = delete;

    // ---- The configuration refresh ----

    // Makes sure that a share link of the selected server is stored: from the cached subscription links, the
    // subscription, the per-user configuration, or a newly generated key, in that order. Never throws.
    Task<> refreshConfig(std::stop_token stop = {});

    // ---- The subscription's links and the endpoint lists ----

    // Takes in a non-empty list of links (an empty one changes nothing) and the key they belong to, if known.
    void updateSubscriptionLinks(const QStringList& links, std::optional<qint64> keyId);
    // Publishes the gRPC and VLESS endpoint keys of the links when they changed as sets; true when written.
    bool publishEndpointLists(const QStringList& links, bool rebuildCatalogue);
    // Starts one background fetch of the subscription, signed in only and at most every ten minutes.
    void refreshSubscriptionLinksInBackground();
    Task<> fetchSubscriptionLinksInBackground(std::stop_token stop = {});

    // ---- The proxy-core configurations and the automatic entries ----

    Task<> refreshXrayConfigCache(std::stop_token stop = {});
    void refreshXrayConfigCacheInBackground();
    // Stores the entries and stamps the time at once; the automatic servers follow in a later main-thread step, and
    // only when their ids or addresses change.
    void storeAutoEntries(const QList<SubscriptionAutoEntry::Entry>& entries);
    // Refreshes the automatic entries, signed in only and at most every ten minutes.
    void refreshAutoEntriesIfNeeded();
    // Prepares the stored link for a selected automatic server.
    Task<> ensureAutoEntries(SubscriptionAutoEntry::Kind kind, Server server, std::stop_token stop = {});
    // The proxy-core configuration of a link: an automatic entry's, or a cached server's of the same family.
    std::optional<QString> cachedXrayConfig(const QString& link) const;

    // ---- LTE bypass servers ----

    // The available bypass servers of the catalogue, in the carrier's order or by latency.
    QList<Server> lteBypassServers() const;
    // Asks the service for the carrier, only while no tunnel is up.
    Task<> refreshBypassPlan(std::stop_token stop = {});
    // Writes the bypass servers the tunnel service may fall back to, with their resolved addresses.
    Task<> updateBypassCandidates(std::stop_token stop = {});

    // ---- Sign-out ----

    // Forgets the account's links, key, subscription address, configurations, automatic entries and bypass
    // candidates, in memory and in both suites. Work of that account still in flight stores nothing afterwards.
    void forgetAccount();

private:
    using Account = quint64;
    bool isCurrent(Account account) const { return account == m_account; }
    // Whether the moment lies less than the spacing before now.
    static bool isRecent(const std::optional<QDateTime>& moment, const QDateTime& now, Duration spacing)
    {
        return moment && moment->msecsTo(now) < spacing.count();
    }

    Task<> runOwnRefresh(Server server, Account account, std::stop_token stop);
    Task<> refreshFromUserConfig(Server server, Account account, std::stop_token stop);
    Task<> refreshFromNewKey(Server server, Account account, std::stop_token stop);
    Task<> expireRefresh(Account account, std::stop_token scope, std::stop_token run);
    // Stores the primary link, else the XHTTP link; false when there is neither.
    bool storePair(const SubscriptionLinkPair& pair, std::optional<qint64> keyId, const Server& server);

    Task<> runBackgroundFetch(Account account, std::stop_token stop);
    Task<> refreshAutoEntries(Account account, std::stop_token stop);
    void writeXrayConfigCache(const QList<XrayServerConfig>& configs);
    void publishAutoServers(const QList<Server>& servers, const QStringList& kinds);
    QString subscriptionUrl() const;
    void spawnFollowUps();

    AccessState& m_state;
    APIClient& m_api;
    KeyValueStore& m_preferences;
    AppGroup& m_appGroup;
    LogStore& m_log;
    KeychainManager& m_keychain;
    Clock& m_clock;
    NameResolver& m_resolver;
    AccessCatalogue& m_catalogue;
    BypassPlanStore& m_bypassPlan;
    // Moves on at every sign-out.
    Account m_account = 0;
    // The context of the steps posted to the main thread: they go with this object.
    QObject m_mainThreadSteps;
    // Last, so that its tasks are drained before anything they use goes.
    TaskScope m_tasks;
};

} // namespace tavik
