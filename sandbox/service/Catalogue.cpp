/*
 * Builds a fixed set of countries and servers once, in the constructor, and answers from it the
 * two JSON endpoints and the lookups by id, host and address. A record stands for one transport of
 * a node, so the records of a node differ in id and transport but share host and address. The
 * lists don't change after construction, so pointers from the lookups stay valid as long as the
 * catalogue does. The configuration is held by reference and read again in addressOf, so it must
 * outlive the catalogue.
 */
#include "sandbox/service/Catalogue.h"

#include <QJsonArray>

namespace tavik::sandbox {

using namespace Qt::StringLiterals;

namespace {
// One row of the constructor's table, filled by position, so a new field belongs at the end. A row
// that is unavailable has to spell out its security too, as Los Angeles does.
struct Node {
    QString country;
    QString cityEn;
    QString cityRu;
    QString hostName;
    QList<Transport> transports;
    QString security = u"tls"_s;
    bool available = true;
};

// xhttp and hysteria both leave the switch and get 443, so the two can't be told apart by port on
// a node that has both.
qint64 portOf(Transport transport)
{
    switch (transport) {
    case Transport::grpc:
        return 8443;
    case Transport::tcp:
        return 10443;
    case Transport::ws:
        return 11443;
    case Transport::xhttp:
    case Transport::hysteria:
        break;
    }
    return 443;
}

// Only the exact value "ru" selects Russian; a missing parameter or "RU" gives English.
bool russian(const Call& call)
{
    return call.query.queryItemValue(u"lang"_s) == u"ru"_s;
}
} // namespace

QString transportName(Transport transport)
{
    switch (transport) {
    case Transport::grpc:
        return u"grpc"_s;
    case Transport::hysteria:
        return u"hysteria"_s;
    case Transport::tcp:
        return u"tcp"_s;
    case Transport::ws:
        return u"ws"_s;
    case Transport::xhttp:
        break;
    }
    return u"xhttp"_s;
}

QString transportLabel(Transport transport)
{
    switch (transport) {
    case Transport::grpc:
        return u"gRPC"_s;
    case Transport::hysteria:
        return u"Hysteria2"_s;
    case Transport::tcp:
        return u"TCP"_s;
    case Transport::ws:
        return u"WebSocket"_s;
    case Transport::xhttp:
        break;
    }
    return u"XHTTP"_s;
}

Catalogue::Catalogue(const ServiceConfig& config)
    : m_config(config)
{
    // Each country code used by a server below needs an entry here, because serverJson
    // dereferences the lookup without a check.
    m_countries = {
        {u"DE"_s, u"Germany"_s, u"Германия"_s, u"🇩🇪"_s},
        {u"NL"_s, u"Netherlands"_s, u"Нидерланды"_s, u"🇳🇱"_s},
        {u"FI"_s, u"Finland"_s, u"Финляндия"_s, u"🇫🇮"_s},
        {u"SE"_s, u"Sweden"_s, u"Швеция"_s, u"🇸🇪"_s},
        {u"PL"_s, u"Poland"_s, u"Польша"_s, u"🇵🇱"_s},
        {u"FR"_s, u"France"_s, u"Франция"_s, u"🇫🇷"_s},
        {u"GB"_s, u"United Kingdom"_s, u"Великобритания"_s, u"🇬🇧"_s},
        {u"US"_s, u"United States"_s, u"США"_s, u"🇺🇸"_s},
        {u"TR"_s, u"Turkey"_s, u"Турция"_s, u"🇹🇷"_s},
        {u"KZ"_s, u"Kazakhstan"_s, u"Казахстан"_s, u"🇰🇿"_s},
        {u"RU"_s, u"Russia"_s, u"Россия"_s, u"🇷🇺"_s},
    };
    // xhttp has to come first in a node's list if it is there at all: its enumerator is 0, so in a
    // later place its id would equal that of the node's base server.
    const QList<Transport> all {Transport::xhttp, Transport::grpc, Transport::hysteria};
    // A node's position fixes its ids, address and load, so a row inserted in the middle renumbers
    // those after it. Amsterdam, at position 2, has node id 121 and address 192.88.99.12.
    const QList<Node> nodes {
        // The server the window starts with speaks what the sandbox's VPN servers speak, so that a new user's first
        // press connects with the core that is installed.
        {u"DE"_s, u"Frankfurt"_s, u"Франкфурт"_s, u"de-fra"_s, {Transport::tcp, Transport::ws}},
        {u"DE"_s, u"Berlin"_s, u"Берлин"_s, u"de-ber"_s, {Transport::xhttp, Transport::hysteria}},
        {u"NL"_s, u"Amsterdam"_s, u"Амстердам"_s, u"nl-ams"_s, all, u"reality"_s},
        {u"FI"_s, u"Helsinki"_s, u"Хельсинки"_s, u"fi-hel"_s, all, u"reality"_s},
        {u"SE"_s, u"Stockholm"_s, u"Стокгольм"_s, u"se-sto"_s,
            {Transport::xhttp, Transport::grpc, Transport::tcp, Transport::ws}},
        {u"PL"_s, u"Warsaw"_s, u"Варшава"_s, u"pl-waw"_s,
            {Transport::xhttp, Transport::hysteria, Transport::tcp, Transport::ws}},
        {u"FR"_s, u"Paris"_s, u"Париж"_s, u"fr-par"_s, {Transport::xhttp, Transport::grpc}},
        {u"GB"_s, u"London"_s, u"Лондон"_s, u"gb-lon"_s, all},
        {u"US"_s, u"New York"_s, u"Нью-Йорк"_s, u"us-nyc"_s, all},
        {u"US"_s, u"Los Angeles"_s, u"Лос-Анджелес"_s, u"us-lax"_s, {Transport::xhttp}, u"tls"_s, false},
        {u"TR"_s, u"Istanbul"_s, u"Стамбул"_s, u"tr-ist"_s, {Transport::xhttp, Transport::hysteria}},
        {u"KZ"_s, u"Almaty"_s, u"Алматы"_s, u"kz-ala"_s, {Transport::xhttp, Transport::grpc}},
    };
    for (qsizetype n = 0; n < nodes.size(); ++n) {
        const Node& node = nodes[n];
        // Steps of ten leave room for the transport offsets, at most 4. Amsterdam gets 121 for
        // xhttp, 122 for gRPC and 123 for hysteria; Frankfurt starts with TCP, so that one is 101
        // and WebSocket is 105.
        const qint64 nodeId = 101 + 10 * n;
        for (Transport transport : node.transports) {
            CatalogueServer server;
            // A node's base server, its first, carries the node's id.
            server.id = transport == node.transports.first() ? nodeId : nodeId + int(transport);
            server.nodeId = nodeId;
            server.countryCode = node.country;
            server.cityEn = node.cityEn;
            server.cityRu = node.cityRu;
            server.host = node.hostName + u'.' + m_config.serverDomain;
            // The twelve nodes take .10 to .21, clear of the bypass servers from .40 and the
            // manual one at .50; serverAt needs addresses that no two nodes share.
            server.address = u"192.88.99.%1"_s.arg(10 + n);
            // gRPC, TCP and WebSocket have ports of their own, so that each transport is its own endpoint of the node.
            server.port = portOf(transport);
            if (transport == Transport::ws)
                server.path = u"/ws"_s;
            server.transport = transport;
            server.security = node.security;
            server.available = node.available;
            // A repeatable load from 5 to 94 that varies by node and transport. For Frankfurt's
            // TCP, 17 * 3 + 11 * 3 is 84, plus 5 gives 89; its WebSocket comes to 95, wraps to 5
            // and gives 10.
            server.load = (17 * (n + 3) + 11 * qsizetype(transport)) % 90 + 5;
            m_servers.append(server);
        }
    }
    struct Bypass {
        QString cityEn;
        QString cityRu;
        QString hostName;
        qint64 method;
        bool crimea;
    };
    const QList<Bypass> bypasses {
        {u"Moscow LTE"_s, u"Москва LTE"_s, u"lte-msk1"_s, 1, false},
        {u"Moscow LTE 2"_s, u"Москва LTE 2"_s, u"lte-msk2"_s, 2, false},
        {u"Saint Petersburg LTE"_s, u"Санкт-Петербург LTE"_s, u"lte-spb1"_s, 1, false},
        {u"Simferopol LTE"_s, u"Симферополь LTE"_s, u"lte-sip1"_s, 2, true},
    };
    // These records get ids 901 to 904 and keep nodeId 0, which makes serverJson leave node_id
    // out.
    for (qsizetype i = 0; i < bypasses.size(); ++i) {
        CatalogueServer server;
        server.id = 901 + i;
        server.countryCode = u"RU"_s;
        server.cityEn = bypasses[i].cityEn;
        server.cityRu = bypasses[i].cityRu;
        server.host = bypasses[i].hostName + u'.' + m_config.serverDomain;
        server.address = u"192.88.99.%1"_s.arg(40 + i);
        server.lteBypass = true;
        // The bypass servers that the bypass step and the automatic LTE entry go to are ones the sandbox's VPN
        // servers carry; the one for Crimea alone needs XHTTP.
        if (!bypasses[i].crimea) {
            server.transport = Transport::tcp;
            server.port = portOf(Transport::tcp);
        }
        server.lteMethod = bypasses[i].method;
        server.crimeaOnly = bypasses[i].crimea;
        server.load = 20 + 7 * i;
        m_servers.append(server);
    }
    // manualOnly keeps this record out of the main list and the country counts, but it is still
    // found by id, host and address.
    CatalogueServer manual;
    manual.id = 951;
    manual.countryCode = u"NL"_s;
    manual.cityEn = u"Rotterdam"_s;
    manual.cityRu = u"Роттердам"_s;
    manual.host = u"nl-rtm."_s + m_config.serverDomain;
    manual.address = u"192.88.99.50"_s;
    manual.manualOnly = true;
    manual.load = 12;
    m_servers.append(manual);
}

void Catalogue::addRoutes(Router& router)
{
    // The handlers capture this, so the catalogue must stay in place for as long as the router can
    // call them.
    router.add({"GET", u"/servers/available"_s, Access::account, [this](Call& call) { return available(call); }});
    router.add({"GET", u"/servers/countries"_s, Access::open, [this](Call& call) { return countries(call); }});
}

// Returns null for an unknown id. A node's id finds the record of its first transport.
const CatalogueServer* Catalogue::server(qint64 id) const
{
    for (const CatalogueServer& server : m_servers)
        if (server.id == id)
            return &server;
    return nullptr;
}

const CatalogueCountry* Catalogue::country(const QString& code) const
{
    for (const CatalogueCountry& country : m_countries)
        if (country.code == code)
            return &country;
    return nullptr;
}

QString Catalogue::displayName(const CatalogueServer& server, bool russian) const
{
    return u"%1 (%2)"_s.arg(russian ? server.cityRu : server.cityEn, transportLabel(server.transport));
}

QJsonObject Catalogue::serverJson(const CatalogueServer& server, bool russian) const
{
    const CatalogueCountry* country = this->country(server.countryCode);
    // country and city stay English whatever the language; name and the translated_ fields follow
    // it. ip_address carries the host name, which addressOf turns into the numeric address.
    QJsonObject object {
        {u"id"_s, server.id},
        {u"name"_s, displayName(server, russian)},
        {u"country"_s, country->nameEn},
        {u"country_code"_s, server.countryCode},
        {u"city"_s, server.cityEn},
        {u"ip_address"_s, server.host},
        {u"port"_s, server.port},
        {u"protocol"_s, server.transport == Transport::hysteria ? u"hysteria2"_s : u"vless"_s},
        {u"load"_s, server.load},
        {u"available"_s, server.available},
        {u"premium"_s, false},
        {u"mobile_bypass"_s, server.lteBypass},
        {u"transport"_s, transportName(server.transport)},
        {u"transport_label"_s, transportLabel(server.transport)},
        {u"translated_country"_s, russian ? country->nameRu : country->nameEn},
        {u"translated_city"_s, russian ? server.cityRu : server.cityEn},
    };
    if (server.nodeId != 0)
        object.insert(u"node_id"_s, server.nodeId);
    if (server.lteMethod)
        object.insert(u"lte_method"_s, *server.lteMethod);
    if (server.crimeaOnly)
        object.insert(u"crimea_only"_s, true);
    if (server.manualOnly)
        object.insert(u"manual_only"_s, true);
    return object;
}

// The comparison is exact, so the name has to come in lower case and without a final dot, as
// Internet::resolve prepares it. Server hosts win over configured ones.
std::optional<QString> Catalogue::addressOf(const QString& host) const
{
    for (const CatalogueServer& server : m_servers)
        if (server.host == host)
            return server.address;
    const auto found = m_config.hostAddresses.constFind(host);
    if (found != m_config.hostAddresses.cend())
        return *found;
    return std::nullopt;
}

// Yields the first record of the node at that address, which is enough to learn the country but
// not which transport is in use.
const CatalogueServer* Catalogue::serverAt(const QString& address) const
{
    for (const CatalogueServer& server : m_servers)
        if (server.address == address)
            return &server;
    return nullptr;
}

// Keeps catalogue order and leaves out the server for Crimea, which gives "901", "902" and "903".
QStringList Catalogue::bypassPlan() const
{
    QStringList plan;
    for (const CatalogueServer& server : m_servers)
        if (server.lteBypass && !server.crimeaOnly)
            plan.append(QString::number(server.id));
    return plan;
}

Reply Catalogue::available(Call& call)
{
    const bool ru = russian(call);
    QJsonArray servers;
    QJsonArray manual;
    // Unavailable servers are listed too, with available set to false. Each record lands in
    // exactly one of the two arrays.
    for (const CatalogueServer& server : m_servers)
        (server.manualOnly ? manual : servers).append(serverJson(server, ru));
    return okReply({{u"servers"_s, servers}, {u"bypass_plan"_s, QJsonArray::fromStringList(bypassPlan())},
        {u"carrier"_s, carrier()}, {u"manual_servers"_s, manual}});
}

Reply Catalogue::countries(Call& call)
{
    const bool ru = russian(call);
    QJsonArray list;
    for (const CatalogueCountry& country : m_countries) {
        // Counts records, not nodes: Germany has 4, two transports each in Frankfurt and Berlin,
        // and the Netherlands 3, since Rotterdam is manual only.
        qint64 count = 0;
        for (const CatalogueServer& server : m_servers)
            count += server.countryCode == country.code && !server.manualOnly ? 1 : 0;
        list.append(QJsonObject {{u"code"_s, country.code}, {u"name"_s, country.nameEn}, {u"servers_count"_s, count},
            {u"flag_emoji"_s, country.flag}, {u"translated_name"_s, ru ? country.nameRu : country.nameEn}});
    }
    return okReply({{u"countries"_s, list}});
}

} // namespace tavik::sandbox
