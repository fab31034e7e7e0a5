// The subscription of the user's access key: its share links and the link details per server. Read strictly: one
// bad server entry fails the whole reply.
#pragma once

#include "base/Json.h"
#include "models/ServerLinkDetails.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tavik {

struct VPNSubscription {
    qint64 keyId = 0;
    QString uuid;
    // The address of this key's subscription feed.
    QString subscriptionUrl;
    QStringList links;
    QList<VPNServerInfo> servers;
    // The whole subscription in Base64, as the service provides it.
    QString base64;
    // As the service counts them.
    qint64 serversCount = 0;
    qint64 protocolsCount = 0;

    static constexpr auto fields = std::tuple {
        json::field("keyId", &VPNSubscription::keyId),
        json::field("uuid", &VPNSubscription::uuid),
        json::field("subscriptionUrl", &VPNSubscription::subscriptionUrl),
        json::field("links", &VPNSubscription::links),
        json::field("servers", &VPNSubscription::servers),
        json::field("base64", &VPNSubscription::base64),
        json::field("serversCount", &VPNSubscription::serversCount),
        json::field("protocolsCount", &VPNSubscription::protocolsCount),
    };
};

struct SubscriptionResponse {
    bool success = false;
    VPNSubscription subscription;

    static constexpr auto fields = std::tuple {
        json::field("success", &SubscriptionResponse::success),
        json::field("subscription", &SubscriptionResponse::subscription),
    };
};

} // namespace tavik
