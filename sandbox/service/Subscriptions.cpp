/*
 * Turns the catalogue's available servers and an account's access key into what a proxy client can
 * load: share links, flat server descriptions and proxy-core JSON. The routed handlers and the
 * token-addressed feed draw on the same builders, link() for the URIs and outbound() for the JSON,
 * which lean on shared constants and on values hashed from the host name. A change to how a server
 * is reached therefore has to be made in link(), serverInfo() and outbound() alike. The class
 * keeps no state of its own beyond references to the configuration, accounts and catalogue.
 * Handlers that walk an account's keys ask for its primary key first, except generateKey(), which
 * finds or adds a key itself.
 */
#include "sandbox/service/Subscriptions.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QUrl>
#include <QUrlQuery>

namespace tavik::sandbox {

using namespace Qt::StringLiterals;

namespace {
// Both the share links and the JSON outbounds read these names, so a client reaches the same
// endpoint whichever form it loads.
const QString xhttpPath = u"/xh"_s;
const QString grpcService = u"tavik"_s;
const QString realityName = u"cdn.tavik.test"_s;
const QString fingerprint = u"chrome"_s;

// The REALITY key and short id of a node, fixed for its host so that the links stay the same from call to call.
QString realityKey(const QString& host)
{
    // SHA-256 gives 32 bytes, the length of the X25519 public key that REALITY expects, and
    // unpadded URL-safe Base64 turns them into 43 characters that need no escaping in a link's
    // query.
    const QByteArray digest = QCryptographicHash::hash(host.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString shortId(const QString& host)
{
    // REALITY short ids are hexadecimal with an even number of digits, 16 at most; the first 8
    // digits of the hash stand for 4 whole bytes.
    return QString::fromLatin1(QCryptographicHash::hash(host.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
}

QString obfsPassword(const QString& host)
{
    // The link and the outbound both derive the password here from the host alone, so the two
    // agree without storing it.
    return QString::fromLatin1(QCryptographicHash::hash(host.toUtf8(), QCryptographicHash::Md5).toHex().left(16));
}

// The transports of the sandbox's own servers: TLS from the sandbox's authority, no fingerprint, no ALPN.
bool plainTransport(Transport transport)
{
    // Hysteria gives false here as well, so link() and outbound() have to deal with it before they
    // ask.
    return transport == Transport::tcp || transport == Transport::ws;
}

QString encoded(const QString& text)
{
    // Everything but letters, digits and "-._~" is escaped as UTF-8 bytes, the slash included:
    // "/xh" becomes "%2Fxh". The result is pure ASCII, so reading it as Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}
} // namespace

// All three arguments are kept by reference and have to outlive this object.
Subscriptions::Subscriptions(const ServiceConfig& config, Accounts& accounts, const Catalogue& catalogue)
    : m_config(config)
    , m_accounts(accounts)
    , m_catalogue(catalogue)
{
}

void Subscriptions::addRoutes(Router& router)
{
    // The handlers capture this object and dereference call.account without a check. The object
    // must therefore stay alive while the router can call it, and both access levels used here
    // must supply an account.
    router.add({"GET", u"/user/subscription"_s, Access::subscriber, [this](Call& call) { return subscription(call); }});
    router.add({"GET", u"/user/config"_s, Access::subscriber, [this](Call& call) { return config(call); }});
    router.add({"GET", u"/user/xray-config"_s, Access::subscriber, [this](Call& call) { return xrayConfig(call); }});
    router.add({"POST", u"/user/generate-key"_s, Access::subscriber, [this](Call& call) { return generateKey(call); }});
    router.add({"GET", u"/user/traffic"_s, Access::account, [this](Call& call) { return traffic(call); }});
}

QString Subscriptions::subscriptionUrl(const Account& account) const
{
    return u"https://%1/sub/%2"_s.arg(m_config.site, account.subscriptionToken);
}

QString Subscriptions::remark(const CatalogueServer& server) const
{
    // Relies on the catalogue knowing the country code of each server it lists, since the lookup
    // result is dereferenced directly.
    return m_catalogue.country(server.countryCode)->flag + u' ' + m_catalogue.displayName(server, false);
}

QString Subscriptions::link(const CatalogueServer& server, const QString& uuid) const
{
    const QString name = encoded(remark(server));
    // Hysteria has its own URI scheme, with the key's UUID as the credential and the host repeated
    // as the SNI. The arguments go in through one arg() call because it does not scan inserted
    // text again: a "%20" in the encoded name is not mistaken for a placeholder, as it could be
    // with chained calls.
    if (server.transport == Transport::hysteria)
        return u"hysteria2://%1@%2:%3?sni=%2&obfs=salamander&obfs-password=%4#%5"_s.arg(
            uuid, server.host, QString::number(server.port), obfsPassword(server.host), name);
    QString query = u"encryption=none&type=%1"_s.arg(transportName(server.transport));
    // TCP and WebSocket links finish in this branch, so they get neither a fingerprint nor ALPN,
    // and TLS is written outright rather than taken from the server's security field.
    if (plainTransport(server.transport)) {
        if (server.transport == Transport::ws)
            query += u"&path=%1&host=%2"_s.arg(encoded(server.path), server.host);
        query += u"&security=tls&sni=%1"_s.arg(server.host);
        return u"vless://%1@%2:%3?%4#%5"_s.arg(uuid, server.host, QString::number(server.port), query, name);
    }
    // With Hysteria, TCP and WebSocket already returned, whatever is not gRPC is treated as XHTTP.
    // A new transport would silently get XHTTP parameters unless it is handled before this point.
    if (server.transport == Transport::grpc)
        query += u"&serviceName="_s + grpcService + u"&mode=gun"_s;
    else
        query += u"&path="_s + encoded(xhttpPath) + u"&mode=auto"_s;
    if (server.security == u"reality"_s)
        query += u"&security=reality&sni=%1&fp=%2&pbk=%3&sid=%4&spx=%2F"_s.arg(
            realityName, fingerprint, realityKey(server.host), shortId(server.host));
    else
        query += u"&security=tls&sni=%1&fp=%2&alpn=h2"_s.arg(server.host, fingerprint);
    return u"vless://%1@%2:%3?%4#%5"_s.arg(uuid, server.host, QString::number(server.port), query, name);
}

QStringList Subscriptions::links(const QString& uuid) const
{
    QStringList all;
    // Keeps the catalogue's order and leaves out unavailable servers. The loop in subscription()
    // filters the same way, so its links and its server entries match by position.
    for (const CatalogueServer& server : m_catalogue.servers())
        if (server.available)
            all.append(link(server, uuid));
    return all;
}

QJsonObject Subscriptions::serverInfo(const CatalogueServer& server, const QString& uuid) const
{
    QJsonObject info {
        {u"server_name"_s, m_catalogue.displayName(server, false)},
        {u"transport"_s, transportName(server.transport)},
        {u"host"_s, server.host},
        {u"port"_s, server.port},
        {u"uuid"_s, uuid},
        {u"link"_s, link(server, uuid)},
    };
    // Hysteria returns early with a fixed "tls", so neither the catalogue's security value nor a
    // fingerprint is reported for it.
    if (server.transport == Transport::hysteria) {
        info.insert(u"security"_s, u"tls"_s);
        info.insert(u"sni"_s, server.host);
        return info;
    }
    info.insert(u"security"_s, server.security);
    info.insert(u"fingerprint"_s, fingerprint);
    // The SNI follows the security: REALITY presents the shared cover name and needs the key and
    // short id derived from the host, while TLS presents the host itself.
    if (server.security == u"reality"_s) {
        info.insert(u"sni"_s, realityName);
        info.insert(u"pbk"_s, realityKey(server.host));
        info.insert(u"sid"_s, shortId(server.host));
    } else {
        info.insert(u"sni"_s, server.host);
    }
    if (server.transport == Transport::grpc)
        info.insert(u"service_name"_s, grpcService);
    return info;
}

// The tag is the caller's choice because routing refers to it: configuration() uses a single
// "proxy", while balancer() numbers its outbounds so that one prefix selects them all.
QJsonObject Subscriptions::outbound(const CatalogueServer& server, const QString& uuid, const QString& tag) const
{
    // Hysteria takes its address and port directly in the settings and its credential in the
    // stream settings, so it shares nothing with the VLESS object below. The salamander password
    // has to equal the obfs-password in the link.
    if (server.transport == Transport::hysteria)
        return {
            {u"tag"_s, tag},
            {u"protocol"_s, u"hysteria"_s},
            {u"settings"_s, QJsonObject {{u"version"_s, 2}, {u"address"_s, server.host}, {u"port"_s, server.port}}},
            {u"streamSettings"_s,
                QJsonObject {
                    {u"network"_s, u"hysteria"_s},
                    {u"security"_s, u"tls"_s},
                    {u"tlsSettings"_s, QJsonObject {{u"serverName"_s, server.host}, {u"alpn"_s, QJsonArray {u"h3"_s}}}},
                    {u"hysteriaSettings"_s, QJsonObject {{u"version"_s, 2}, {u"auth"_s, uuid}}},
                    {u"finalmask"_s,
                        QJsonObject {{u"udp"_s,
                            QJsonArray {QJsonObject {{u"type"_s, u"salamander"_s},
                                {u"settings"_s, QJsonObject {{u"password"_s, obfsPassword(server.host)}}}}}}}},
                }},
        };
    // The security comes from the catalogue here, whereas link() always writes "tls" for TCP and
    // WebSocket. Such servers have to be catalogued as "tls" for the two forms to agree and for
    // the tlsSettings below to apply.
    QJsonObject stream {{u"network"_s, transportName(server.transport)}, {u"security"_s, server.security}};
    if (plainTransport(server.transport)) {
        // Only WebSocket needs a transport block, for its path and Host header; plain TCP goes
        // with tlsSettings alone.
        if (server.transport == Transport::ws)
            stream.insert(u"wsSettings"_s,
                QJsonObject {{u"path"_s, server.path}, {u"headers"_s, QJsonObject {{u"Host"_s, server.host}}}});
        stream.insert(u"tlsSettings"_s, QJsonObject {{u"serverName"_s, server.host}});
    } else {
        // As in link(), anything that reaches this branch and is not gRPC is taken to be XHTTP.
        if (server.transport == Transport::grpc)
            stream.insert(u"grpcSettings"_s, QJsonObject {{u"serviceName"_s, grpcService}});
        else
            stream.insert(u"xhttpSettings"_s,
                QJsonObject {{u"host"_s, server.host}, {u"path"_s, xhttpPath}, {u"mode"_s, u"auto"_s}});
        // The settings block has to match the "security" value already in the stream, since the
        // core reads only the block that belongs to that value.
        if (server.security == u"reality"_s)
            stream.insert(u"realitySettings"_s,
                QJsonObject {{u"serverName"_s, realityName}, {u"fingerprint"_s, fingerprint},
                    {u"publicKey"_s, realityKey(server.host)}, {u"shortId"_s, shortId(server.host)},
                    {u"spiderX"_s, u"/"_s}});
        else
            stream.insert(u"tlsSettings"_s,
                QJsonObject {{u"serverName"_s, server.host}, {u"fingerprint"_s, fingerprint},
                    {u"alpn"_s, QJsonArray {u"h2"_s}}});
    }
    // VLESS has no encryption of its own, and the core requires that to be stated as "none"
    // instead of left out.
    const QJsonObject user {{u"id"_s, uuid}, {u"encryption"_s, u"none"_s}, {u"flow"_s, u""_s}};
    return {
        {u"tag"_s, tag},
        {u"protocol"_s, u"vless"_s},
        {u"settings"_s,
            QJsonObject {{u"vnext"_s,
                QJsonArray {QJsonObject {
                    {u"address"_s, server.host}, {u"port"_s, server.port}, {u"users"_s, QJsonArray {user}}}}}}},
        {u"streamSettings"_s, stream},
    };
}

namespace {
QJsonObject skeleton(const QString& remarks, QJsonArray outbounds, QJsonObject routing)
{
    // The core sends traffic that matches no rule to the first outbound, so these two go after the
    // caller's proxies. Put in front, "direct" would carry everything in a single-server
    // configuration, which has no catch-all rule.
    outbounds.append(QJsonObject {{u"tag"_s, u"direct"_s}, {u"protocol"_s, u"freedom"_s}});
    outbounds.append(QJsonObject {{u"tag"_s, u"block"_s}, {u"protocol"_s, u"blackhole"_s}});
    return {
        {u"remarks"_s, remarks},
        {u"log"_s, QJsonObject {{u"loglevel"_s, u"warning"_s}}},
        {u"dns"_s, QJsonObject {{u"servers"_s, QJsonArray {u"192.88.99.53"_s}}}},
        {u"inbounds"_s,
            QJsonArray {QJsonObject {{u"tag"_s, u"socks"_s}, {u"listen"_s, u"127.0.0.1"_s}, {u"port"_s, 10808},
                {u"protocol"_s, u"socks"_s}, {u"settings"_s, QJsonObject {{u"udp"_s, true}}}}}},
        {u"outbounds"_s, outbounds},
        {u"routing"_s, routing},
    };
}

QJsonObject privateDirect()
{
    // The core tries rules in order, so this one has to stand before any catch-all or local
    // addresses would go through the proxy. The "geoip:" form is looked up in the core's geoip
    // data.
    return {{u"type"_s, u"field"_s}, {u"ip"_s, QJsonArray {u"geoip:private"_s}}, {u"outboundTag"_s, u"direct"_s}};
}
} // namespace

QJsonObject Subscriptions::configuration(const CatalogueServer& server, const QString& uuid) const
{
    // There is no rule for the proxy itself: it is the first outbound and so the default. With
    // IPIfNonMatch a domain that no rule takes is resolved and matched again by address, so a name
    // that leads to a private address still goes direct.
    return skeleton(remark(server), {outbound(server, uuid, u"proxy"_s)},
        {{u"domainStrategy"_s, u"IPIfNonMatch"_s}, {u"rules"_s, QJsonArray {privateDirect()}}});
}

QJsonObject Subscriptions::balancer(bool lte, const QString& uuid) const
{
    QJsonArray outbounds;
    for (const CatalogueServer& server : m_catalogue.servers()) {
        // The LTE set takes bypass servers of any transport except the Crimea-only ones; the Wi-Fi
        // set takes only XHTTP servers that are neither bypass nor manual-only. No server can be
        // in both, as lteBypass splits them.
        const bool wanted = lte ? server.lteBypass && !server.crimeaOnly
                                : !server.lteBypass && !server.manualOnly && server.transport == Transport::xhttp;
        // The first six matches in catalogue order are kept. Numbers come from the array's size,
        // not the server's position, so they have no gaps: if the second of three matches is
        // unavailable, the others become "proxy-1" and "proxy-2".
        if (wanted && server.available && outbounds.size() < 6)
            outbounds.append(outbound(server, uuid, u"proxy-%1"_s.arg(outbounds.size() + 1)));
    }
    // Catches all TCP and UDP traffic for the balancer, and so has to come after the
    // private-address rule in the list below.
    const QJsonObject rule {{u"type"_s, u"field"_s}, {u"network"_s, u"tcp,udp"_s}, {u"balancerTag"_s, u"auto"_s}};
    // The selector matches tags by prefix: "proxy-" picks up "proxy-1" to "proxy-6" and leaves out
    // the "direct" and "block" outbounds that skeleton() adds.
    QJsonObject config = skeleton(lte ? u"Auto LTE"_s : u"Auto Wi-Fi"_s, outbounds,
        {{u"domainStrategy"_s, u"IPIfNonMatch"_s},
            {u"balancers"_s,
                QJsonArray {QJsonObject {{u"tag"_s, u"auto"_s}, {u"selector"_s, QJsonArray {u"proxy-"_s}},
                    {u"strategy"_s, QJsonObject {{u"type"_s, u"leastPing"_s}}}}}},
            {u"rules"_s, QJsonArray {privateDirect(), rule}}});
    // The leastPing strategy chooses by the delays the observatory measures, so the observatory
    // must probe the same prefix the balancer selects from.
    config.insert(u"observatory"_s,
        QJsonObject {{u"subjectSelector"_s, QJsonArray {u"proxy-"_s}},
            {u"probeUrl"_s, u"https://probe.tavik.test/generate_204"_s}, {u"probeInterval"_s, u"30s"_s}});
    return config;
}

Reply Subscriptions::subscription(Call& call)
{
    Account& account = *call.account;
    const AccessKey& key = m_accounts.primaryKey(account);
    QJsonArray servers;
    QStringList transports;
    for (const CatalogueServer& server : m_catalogue.servers())
        if (server.available) {
            servers.append(serverInfo(server, key.uuid));
            // Counts different transports, not servers: two XHTTP servers and one gRPC server give
            // a servers_count of 3 and a protocols_count of 2.
            if (!transports.contains(transportName(server.transport)))
                transports.append(transportName(server.transport));
        }
    const QStringList all = links(key.uuid);
    return okReply({{u"subscription"_s,
        QJsonObject {
            {u"key_id"_s, key.id},
            {u"uuid"_s, key.uuid},
            {u"subscription_url"_s, subscriptionUrl(account)},
            {u"links"_s, QJsonArray::fromStringList(all)},
            {u"servers"_s, servers},
            {u"base64"_s, QString::fromLatin1(all.join(u'\n').toUtf8().toBase64())},
            {u"servers_count"_s, qint64(servers.size())},
            {u"protocols_count"_s, qint64(transports.size())},
        }}});
}

Reply Subscriptions::config(Call& call)
{
    Account& account = *call.account;
    // The returned key is not used; the call is made for its effect on the account and has to come
    // before the loop for that effect to show in the reply.
    m_accounts.primaryKey(account);
    QJsonArray configs;
    for (const AccessKey& key : account.keys) {
        QJsonArray servers;
        for (const CatalogueServer& server : m_catalogue.servers())
            if (server.available)
                servers.append(serverInfo(server, key.uuid));
        QJsonObject entry {{u"key_id"_s, key.id}, {u"uuid"_s, key.uuid},
            {u"subscription_url"_s, subscriptionUrl(account)}, {u"servers"_s, servers},
            {u"raw_links"_s, QJsonArray::fromStringList(links(key.uuid))}};
        // A key that belongs to no device goes without the field instead of carrying an empty one.
        if (!key.deviceId.isEmpty())
            entry.insert(u"device_id"_s, key.deviceId);
        configs.append(entry);
    }
    return okReply({{u"configs"_s, configs}});
}

Reply Subscriptions::xrayConfig(Call& call)
{
    const AccessKey& key = m_accounts.primaryKey(*call.account);
    QJsonArray configs;
    // The configuration travels as a string inside the JSON reply, so the client has to parse it a
    // second time. For a Hysteria server the vless_link field holds a hysteria2 link, because
    // link() picks the scheme.
    for (const CatalogueServer& server : m_catalogue.servers())
        if (server.available)
            configs.append(QJsonObject {
                {u"server_name"_s, remark(server)},
                {u"host"_s, server.host},
                {u"port"_s, server.port},
                {u"vless_link"_s, link(server, key.uuid)},
                {u"xray_json"_s,
                    QString::fromUtf8(QJsonDocument(configuration(server, key.uuid)).toJson(QJsonDocument::Compact))},
            });
    return okReply({{u"configs"_s, configs}});
}

Reply Subscriptions::generateKey(Call& call)
{
    const QString deviceId = call.body.text(u"device_id"_s, 128).value_or(QString());
    const std::optional<QString> serverId = call.body.text(u"server_id"_s, 32);
    const CatalogueServer* chosen = nullptr;
    // The server is checked before any key is looked up or added, so a request that names an
    // unknown one leaves the account as it was. Text that is not a number converts to 0, which is
    // why the ok flag is tested beside the lookup.
    if (serverId) {
        bool ok = false;
        chosen = m_catalogue.server(serverId->toLongLong(&ok));
        if (!ok || !chosen)
            reject(404, u"SERVER_NOT_FOUND"_s, {u"Server not found"_s, u"Сервер не найден"_s}, u"server_id"_s);
    }
    Account& account = *call.account;
    AccessKey* key = nullptr;
    // A device that asks again gets the key it already has. An empty device id never matches, so
    // each request without one adds a new key.
    for (AccessKey& each : account.keys)
        if (!deviceId.isEmpty() && each.deviceId == deviceId)
            key = &each;
    if (!key)
        key = &m_accounts.addKey(account, deviceId);
    // Without a server id the first server of the catalogue is used, so the catalogue must not be
    // empty.
    const CatalogueServer& server = chosen ? *chosen : m_catalogue.servers().first();
    QJsonObject config {
        {u"key_id"_s, key->id},
        {u"server_id"_s, server.id},
        {u"server_name"_s, m_catalogue.displayName(server, false)},
        {u"connection_string"_s, link(server, key->uuid)},
        {u"uuid"_s, key->uuid},
        {u"links"_s, QJsonArray::fromStringList(links(key->uuid))},
        {u"subscription_url"_s, subscriptionUrl(account)},
        {u"created_at"_s, apiDate(key->createdAt)},
    };
    // Offers the gRPC entry of the same node as a second way in. A node id of 0 marks a server
    // without a node; without that test all such servers would count as one node.
    for (const CatalogueServer& each : m_catalogue.servers())
        if (each.nodeId != 0 && each.nodeId == server.nodeId && each.transport == Transport::grpc)
            config.insert(u"connection_string_grpc"_s, link(each, key->uuid));
    if (account.subscriptionEndsAt)
        config.insert(u"expires_at"_s, apiDate(*account.subscriptionEndsAt));
    return okReply({{u"config"_s, config}});
}

Reply Subscriptions::traffic(Call& call)
{
    Account& account = *call.account;
    m_accounts.primaryKey(account);
    // The megabyte fields are divided separately and rounded down, so they need not add up:
    // 1,572,864 bytes each way gives 1 up, 1 down and 3 in total. The byte fields are exact.
    constexpr qint64 mb = qint64(1024) * 1024;
    const qint64 up = account.uploadedBytes;
    const qint64 down = account.downloadedBytes;
    QJsonArray perKey;
    for (qsizetype i = 0; i < account.keys.size(); ++i) {
        const AccessKey& key = account.keys[i];
        // The service counts traffic per account; it books it all to the first key.
        const qint64 keyUp = i == 0 ? up : 0;
        const qint64 keyDown = i == 0 ? down : 0;
        // Keys are not tied to a server, so each row names the first in the catalogue.
        QJsonObject row {{u"key_id"_s, key.id},
            {u"server_name"_s, m_catalogue.displayName(m_catalogue.servers().first(), false)},
            {u"upload_bytes"_s, keyUp}, {u"download_bytes"_s, keyDown}, {u"total_bytes"_s, keyUp + keyDown},
            {u"upload_mb"_s, keyUp / mb}, {u"download_mb"_s, keyDown / mb}, {u"total_mb"_s, (keyUp + keyDown) / mb},
            {u"status"_s, m_accounts.subscriptionActive(account) ? u"active"_s : u"disabled"_s}};
        if (!key.deviceId.isEmpty())
            row.insert(u"device_id"_s, key.deviceId);
        perKey.append(row);
    }
    return okReply({{u"traffic"_s,
        QJsonObject {
            {u"total_upload_bytes"_s, up},
            {u"total_download_bytes"_s, down},
            {u"total_bytes"_s, up + down},
            {u"total_upload_mb"_s, up / mb},
            {u"total_download_mb"_s, down / mb},
            {u"total_mb"_s, (up + down) / mb},
            {u"per_key"_s, perKey},
        }}});
}

Reply Subscriptions::feed(const Request& request, const QString& token)
{
    // A token longer than 64 characters is turned down without a lookup and gets the same 404 as
    // an unknown one.
    Account* account = token.size() <= 64 ? m_accounts.bySubscriptionToken(token) : nullptr;
    if (!account)
        return textReply(404, "Not found\n");
    if (!m_accounts.subscriptionActive(*account))
        return textReply(403, "Subscription expired\n");
    const AccessKey& key = m_accounts.primaryKey(*account);
    Reply reply;
    // Only the exact value "json" selects the configurations; any other value, or no header, gives
    // the Base64 list.
    if (request.header("X-Tavik-Format") == "json") {
        QJsonArray configs;
        // The two balancing configurations lead the list, Wi-Fi before LTE, followed by one for
        // each available server.
        configs.append(balancer(false, key.uuid));
        configs.append(balancer(true, key.uuid));
        for (const CatalogueServer& server : m_catalogue.servers())
            if (server.available)
                configs.append(configuration(server, key.uuid));
        reply = jsonReply(200, configs);
    } else {
        // The whole newline-separated list is encoded at once, not link by link, as subscription
        // clients expect.
        reply = textReply(200, links(key.uuid).join(u'\n').toUtf8().toBase64());
    }
    // The header carries seconds since the epoch, and 0 when the subscription has no end date.
    const qint64 expire = account->subscriptionEndsAt ? account->subscriptionEndsAt->toSecsSinceEpoch() : 0;
    reply.headers.append(Header {"Subscription-Userinfo",
        QStringLiteral("upload=%1; download=%2; total=0; expire=%3")
            .arg(account->uploadedBytes)
            .arg(account->downloadedBytes)
            .arg(expire)
            .toLatin1()});
    // Clients that honour this header read the value as hours.
    reply.headers.append(Header {"Profile-Update-Interval", "12"});
    return reply;
}

} // namespace tavik::sandbox
