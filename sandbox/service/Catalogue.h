// The service's servers: nodes in about ten countries, each carrying up to three transports (one record per
// transport, sharing the node's id), LTE bypass servers for restricted mobile networks, and one server offered only
// for manual choice. Names come in Russian and English. Every host is a name under the server domain with an
// address from 192.88.99.0/24.
#pragma once

#include "sandbox/service/Router.h"
#include "sandbox/service/ServiceConfig.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace tavik::sandbox {

// tcp and ws are the transports that every core speaks, Debian's too: the sandbox's own servers carry them.
enum class Transport { xhttp, grpc, hysteria, tcp, ws };

struct CatalogueServer {
    qint64 id = 0;
    qint64 nodeId = 0;
    QString countryCode;
    QString cityEn;
    QString cityRu;
    QString host;
    QString address;
    qint64 port = 443;
    Transport transport = Transport::xhttp;
    // The WebSocket path, for ws.
    QString path;
    // "tls", or "reality" with the key below.
    QString security = QStringLiteral("tls");
    bool available = true;
    bool lteBypass = false;
    std::optional<qint64> lteMethod;
    bool crimeaOnly = false;
    bool manualOnly = false;
    qint64 load = 0;
};

struct CatalogueCountry {
    QString code;
    QString nameEn;
    QString nameRu;
    QString flag;
};

class Catalogue {
public:
    explicit Catalogue(const ServiceConfig& config);

    void addRoutes(Router& router);

    const QList<CatalogueServer>& servers() const { return m_servers; }
    const CatalogueServer* server(qint64 id) const;
    const CatalogueCountry* country(const QString& code) const;
    // The record of a server as the list sends it, names in the language ("ru", else English).
    QJsonObject serverJson(const CatalogueServer& server, bool russian) const;
    // "Frankfurt (gRPC)" or "Франкфурт (gRPC)".
    QString displayName(const CatalogueServer& server, bool russian) const;
    // The address of a name under .test, for the resolvers: servers and the infrastructure hosts.
    std::optional<QString> addressOf(const QString& host) const;
    // The server whose address this is, for the IP-information service.
    const CatalogueServer* serverAt(const QString& address) const;
    // The order in which a carrier should try the LTE bypass servers, and that carrier's name.
    QStringList bypassPlan() const;
    static QString carrier() { return QStringLiteral("Tavik Mobile"); }

private:
    Reply available(Call& call);
    Reply countries(Call& call);

    const ServiceConfig& m_config;
    QList<CatalogueCountry> m_countries;
    QList<CatalogueServer> m_servers;
};

QString transportName(Transport transport);
QString transportLabel(Transport transport);

} // namespace tavik::sandbox
