// What a subscriber connects with: an access key per device, one share link per server and transport, the proxy-core
// configuration of each server and the two balancing ones, and the subscriber's own feed address on the web site,
// which serves the links as Base64 text, or the configurations as JSON when asked with "X-Tavik-Format: json".
#pragma once

#include "sandbox/service/Accounts.h"
#include "sandbox/service/Catalogue.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace tavik::sandbox {

class Subscriptions {
public:
    Subscriptions(const ServiceConfig& config, Accounts& accounts, const Catalogue& catalogue);

    void addRoutes(Router& router);
    // A request for the web site's /sub/ address.
    Reply feed(const Request& request, const QString& token);

    QString subscriptionUrl(const Account& account) const;
    QString link(const CatalogueServer& server, const QString& uuid) const;
    QStringList links(const QString& uuid) const;
    QJsonObject configuration(const CatalogueServer& server, const QString& uuid) const;
    // The balancing configurations behind the automatic Wi-Fi and LTE entries.
    QJsonObject balancer(bool lte, const QString& uuid) const;

private:
    Reply subscription(Call& call);
    Reply config(Call& call);
    Reply xrayConfig(Call& call);
    Reply generateKey(Call& call);
    Reply traffic(Call& call);

    QJsonObject serverInfo(const CatalogueServer& server, const QString& uuid) const;
    QJsonObject outbound(const CatalogueServer& server, const QString& uuid, const QString& tag) const;
    QString remark(const CatalogueServer& server) const;

    const ServiceConfig& m_config;
    Accounts& m_accounts;
    const Catalogue& m_catalogue;
};

} // namespace tavik::sandbox
