// The switches the service turns on and off for this client without a new release, and the two host names of the
// cellular restriction probe, which go to the application group for the tunnel service. Only the most recently
// started refresh counts; a switch changes, and its observers hear of it, only when its value does.
#pragma once

#include "base/Task.h"

#include <QObject>

#include <stop_token>

namespace tavik {

class APIClient;
class AppGroup;

class RemoteAppConfigStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(
        bool externalPurchaseLinksEnabled READ externalPurchaseLinksEnabled NOTIFY externalPurchaseLinksEnabledChanged)
    Q_PROPERTY(bool supportChatEnabled READ supportChatEnabled NOTIFY supportChatEnabledChanged)
    Q_PROPERTY(bool hasResolved READ hasResolved NOTIFY hasResolvedChanged)
public:
    inline static const QString kProbeWhitelisted = QStringLiteral("vpn_probe_whitelisted");
    inline static const QString kProbeNeutral = QStringLiteral("vpn_probe_neutral");

    // Requests nothing until the first refresh.
    RemoteAppConfigStore(APIClient& api, AppGroup& group, QObject* parent = nullptr);

    // Purchase links that lead to the service's own web payment page.
    bool externalPurchaseLinksEnabled() const { return m_externalPurchaseLinksEnabled; }
    bool supportChatEnabled() const { return m_supportChatEnabled; }
    // At least one refresh has finished, successfully or not.
    bool hasResolved() const { return m_hasResolved; }

    // Never fails: a failed request turns both switches off.
    Task<> refresh(std::stop_token stop = {});

Q_SIGNALS:
    void externalPurchaseLinksEnabledChanged(bool enabled);
    void supportChatEnabledChanged(bool enabled);
    void hasResolvedChanged(bool resolved);

private:
    void apply(bool externalPurchaseLinks, bool supportChat);

    APIClient& m_api;
    AppGroup& m_group;
    bool m_externalPurchaseLinksEnabled = false;
    bool m_supportChatEnabled = false;
    bool m_hasResolved = false;
    int m_refreshGeneration = 0;
};

} // namespace tavik
