/*
 * Builds the JSON that the proxy core is started with, from either a share link or a configuration
 * that came from outside. Assembly picks one of the two sources, puts resolved addresses and the
 * socket mark into its outbounds, then adds the service's own inbounds, routing rules and
 * statistics sections. Order carries meaning: the first outbound takes the traffic no rule
 * matches, and rules are tried from the top, so the service's rules are prepended and its extra
 * outbound is appended. The functions share no state; they work on JSON values, and input that
 * cannot be used ends in a thrown tunnel error. Two further functions work on a configuration
 * afterwards, to fit it to a core without geo data or to list the less common transports it needs.
 */
#include "tunnel/CoreConfiguration.h"

#include "models/HysteriaLink.h"
#include "models/IPv4.h"
#include "models/LinkComponents.h"
#include "tunnel/TunnelErrors.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace tavik::tunnel {

using namespace Qt::StringLiterals;

namespace {

// What the user can do about a link or configuration that cannot be run: get fresh ones, or another server's.
const QString freshConfigurationAdvice = u" Refresh the server list, or choose another server."_s;

// The only sections of an outside configuration that reach the core. None of them opens a listener or writes a file.
const QStringList keptSections = {u"outbounds"_s, u"routing"_s, u"dns"_s};

// Three tags are compared whole, but the probes' tag as a prefix, because each probe adds its
// index to it: "tavik-probe-in-0" is ours too. An empty tag is not ours, so untagged entries pass.
bool isOurTag(const QString& tag)
{
    return tag == inboundTag || tag == statsInboundTag || tag == statsOutboundTag || tag.startsWith(probeInboundTag);
}

// The first item of that name wins, and names are compared with case. A missing query, a missing
// name, a name without a value and an empty value all give an empty string, which callers read as
// "not given".
QString queryValue(const LinkComponents& link, QStringView name)
{
    if (!link.queryItems)
        return {};
    for (const LinkQueryItem& item : *link.queryItems) {
        if (item.name == name)
            return item.value.value_or(QString());
    }
    return {};
}

// "h2,http/1.1" gives two entries, and "h2,,http/1.1" gives the same two. Empty text gives an
// empty array, which the caller uses to leave the key out.
QJsonArray commaList(const QString& text)
{
    QJsonArray list;
    for (const QString& item : text.split(u',', Qt::SkipEmptyParts))
        list.append(item.trimmed());
    return list;
}

// An absent key leaves the choice to the core, where an empty string would count as a given value.
void insertUnlessEmpty(QJsonObject& object, const QString& key, const QString& value)
{
    if (!value.isEmpty())
        object.insert(key, value);
}

// The transport and security of a vless or trojan link; a link that names no security has the kind's own.
QJsonObject streamSettingsFromLink(const LinkComponents& link, const QString& defaultSecurity = {})
{
    QJsonObject stream;
    // The network is copied as the link spells it. One without a branch below gets no settings
    // object of its own, and the core decides what to do with it.
    const QString network = queryValue(link, u"type").isEmpty() ? u"tcp"_s : queryValue(link, u"type");
    stream.insert(u"network"_s, network);
    if (network == u"ws") {
        QJsonObject ws;
        insertUnlessEmpty(ws, u"path"_s, queryValue(link, u"path"));
        if (const QString host = queryValue(link, u"host"); !host.isEmpty())
            ws.insert(u"headers"_s, QJsonObject {{u"Host"_s, host}});
        stream.insert(u"wsSettings"_s, ws);
    } else if (network == u"grpc") {
        stream.insert(u"grpcSettings"_s, QJsonObject {{u"serviceName"_s, queryValue(link, u"serviceName")}});
    } else if (network == u"xhttp" || network == u"splithttp") {
        // Both names lead to the same settings key, while "network" keeps the name the link used.
        // uncommonTransports therefore tests for both as well.
        QJsonObject xhttp;
        insertUnlessEmpty(xhttp, u"host"_s, queryValue(link, u"host"));
        insertUnlessEmpty(xhttp, u"path"_s, queryValue(link, u"path"));
        insertUnlessEmpty(xhttp, u"mode"_s, queryValue(link, u"mode"));
        if (const QString extra = queryValue(link, u"extra"); !extra.isEmpty()) {
            // Malformed text yields a null document, which is not an object either, so this one
            // test refuses broken JSON as well as arrays.
            const QJsonDocument document = QJsonDocument::fromJson(extra.toUtf8());
            if (!document.isObject())
                throw tunnelError(
                    unusableLink, u"The link's extra settings are not a JSON object."_s + freshConfigurationAdvice);
            xhttp.insert(u"extra"_s, document.object());
        }
        stream.insert(u"xhttpSettings"_s, xhttp);
    }

    const QString named = queryValue(link, u"security");
    // Only "tls" and "reality" write a security key. Any other value, such as "none", leaves both
    // the key and its settings out of the stream.
    const QString security = named.isEmpty() ? defaultSecurity : named;
    if (security == u"tls") {
        QJsonObject tls;
        insertUnlessEmpty(tls, u"serverName"_s, queryValue(link, u"sni"));
        insertUnlessEmpty(tls, u"fingerprint"_s, queryValue(link, u"fp"));
        if (const QJsonArray alpn = commaList(queryValue(link, u"alpn")); !alpn.isEmpty())
            tls.insert(u"alpn"_s, alpn);
        stream.insert(u"security"_s, security);
        stream.insert(u"tlsSettings"_s, tls);
    } else if (security == u"reality") {
        QJsonObject reality;
        insertUnlessEmpty(reality, u"serverName"_s, queryValue(link, u"sni"));
        insertUnlessEmpty(reality, u"fingerprint"_s, queryValue(link, u"fp"));
        insertUnlessEmpty(reality, u"publicKey"_s, queryValue(link, u"pbk"));
        insertUnlessEmpty(reality, u"shortId"_s, queryValue(link, u"sid"));
        insertUnlessEmpty(reality, u"spiderX"_s, queryValue(link, u"spx"));
        stream.insert(u"security"_s, security);
        stream.insert(u"realitySettings"_s, reality);
    }
    return stream;
}

// Server and user as vless and trojan links share them. The user is already percent-decoded: the
// id for vless, the password for trojan.
struct Endpoint {
    QString host;
    int port;
    QString user;
};

// Never returns an empty host or user: either one throws unusableLink. Only the port has a
// fallback, 443, so a link without a port is still usable.
Endpoint endpointOf(const LinkComponents& link)
{
    if (!link.host || link.host->isEmpty() || !link.percentEncodedUser)
        throw tunnelError(unusableLink, u"The link names no server or no user."_s + freshConfigurationAdvice);
    // Decoding can fail, and it can also yield an empty string. Both are refused here, before they
    // could become an empty id or password in the outbound.
    const std::optional<QString> user = percentDecoded(*link.percentEncodedUser);
    if (!user || user->isEmpty())
        throw tunnelError(unusableLink, u"The link names no user."_s + freshConfigurationAdvice);
    return {*link.host, link.port.value_or(443), *user};
}

// Passes no default security, so a vless link that names none gets a stream without TLS, unlike a
// trojan link.
QJsonObject vlessOutbound(const LinkComponents& link)
{
    const Endpoint endpoint = endpointOf(link);
    QJsonObject user {{u"id"_s, endpoint.user}};
    // The core expects a vless user to state its encryption, so "none" is written out when the
    // link is silent instead of leaving the key away.
    user.insert(
        u"encryption"_s, queryValue(link, u"encryption").isEmpty() ? u"none"_s : queryValue(link, u"encryption"));
    insertUnlessEmpty(user, u"flow"_s, queryValue(link, u"flow"));
    const QJsonObject server {
        {u"address"_s, endpoint.host}, {u"port"_s, endpoint.port}, {u"users"_s, QJsonArray {user}}};
    return {
        {u"protocol"_s, u"vless"_s},
        {u"settings"_s, QJsonObject {{u"vnext"_s, QJsonArray {server}}}},
        {u"streamSettings"_s, streamSettingsFromLink(link)},
    };
}

// The link's user part is the trojan password, so endpointOf's refusal of an empty user also
// refuses an empty password.
QJsonObject trojanOutbound(const LinkComponents& link)
{
    const Endpoint endpoint = endpointOf(link);
    const QJsonObject server {
        {u"address"_s, endpoint.host}, {u"port"_s, endpoint.port}, {u"password"_s, endpoint.user}};
    // Trojan runs over TLS by definition: no trojan server takes a plain connection. The server name is the link's
    // host when it names none.
    QJsonObject stream = streamSettingsFromLink(link, u"tls"_s);
    if (stream.value(u"security"_s) == u"tls"_s) {
        // toObject() returns a copy, so the changed section has to be inserted into the stream
        // again. The host is written here while it is still a name: useResolvedAddresses later
        // swaps the address but leaves a server name that is already set.
        QJsonObject tls = stream.value(u"tlsSettings"_s).toObject();
        if (tls.value(u"serverName"_s).toString().isEmpty())
            tls.insert(u"serverName"_s, endpoint.host);
        stream.insert(u"tlsSettings"_s, tls);
    }
    return {
        {u"protocol"_s, u"trojan"_s},
        {u"settings"_s, QJsonObject {{u"servers"_s, QJsonArray {server}}}},
        {u"streamSettings"_s, stream},
    };
}

// Takes the whole link text, not LinkComponents, since HysteriaLink does its own parsing. The
// address goes directly into the settings, with no server list around it, which is why
// useResolvedAddresses handles that shape separately.
QJsonObject hysteriaOutbound(const QString& text)
{
    const std::optional<HysteriaLink> link = HysteriaLink::parse(text);
    if (!link)
        throw tunnelError(unusableLink, u"The Hysteria2 link cannot be read."_s + freshConfigurationAdvice);
    QJsonObject tls;
    // Without an sni the name stays out for now. useResolvedAddresses fills it with the host if it
    // replaces that host by an address.
    insertUnlessEmpty(tls, u"serverName"_s, link->sni.value_or(QString()));
    if (!link->alpn.isEmpty())
        tls.insert(u"alpn"_s, QJsonArray::fromStringList(link->alpn));
    insertUnlessEmpty(tls, u"pinnedPeerCertSha256"_s, link->pinnedPeerCertSha256.value_or(QString()));
    QJsonObject stream {
        {u"network"_s, u"hysteria"_s},
        {u"hysteriaSettings"_s, QJsonObject {{u"version"_s, 2}, {u"auth"_s, link->auth}}},
        {u"security"_s, u"tls"_s},
        {u"tlsSettings"_s, tls},
    };
    if (link->obfsType == u"salamander") {
        const QJsonObject mask {{u"type"_s, u"salamander"_s},
            {u"settings"_s, QJsonObject {{u"password"_s, link->obfsPassword.value_or(QString())}}}};
        stream.insert(u"finalmask"_s, QJsonObject {{u"udp"_s, QJsonArray {mask}}});
    }
    return {
        {u"protocol"_s, u"hysteria"_s},
        {u"settings"_s, QJsonObject {{u"version"_s, 2}, {u"address"_s, link->host}, {u"port"_s, qint64(link->port)}}},
        {u"streamSettings"_s, stream},
    };
}

// Replaces host names by the addresses the application resolved. A TLS name that was implied by the host name
// is written out, so that the certificate is still checked against that name.
void useResolvedAddresses(QJsonObject& outbound, const QHash<QString, QString>& addresses)
{
    // The settings, servers and stream below are copies; each change takes effect only through the
    // insert that puts the copy back.
    QJsonObject settings = outbound.value(u"settings"_s).toObject();
    QString replacedHost;
    // Looks the host up in lower case, as resolvedAddresses stores it, and leaves unknown hosts
    // alone. Only the first replaced name is remembered, and never an IPv4 literal, since that
    // implies no TLS name.
    const auto replaceIn = [&](QJsonObject& server) {
        const QString host = server.value(u"address"_s).toString();
        const auto found = addresses.constFind(host.toLower());
        if (host.isEmpty() || found == addresses.constEnd())
            return;
        server.insert(u"address"_s, *found);
        if (!isIPv4Address(host) && replacedHost.isEmpty())
            replacedHost = host;
    };
    // The two list shapes: "vnext" as vlessOutbound writes it and "servers" as trojanOutbound
    // does. An outside configuration may use either.
    for (const QString& list : {u"vnext"_s, u"servers"_s}) {
        if (!settings.value(list).isArray())
            continue;
        QJsonArray servers = settings.value(list).toArray();
        // Iterating yields a reference into the array, so assigning to the element changes the
        // array itself, whereas the server is a copy until then.
        for (auto&& element : servers) {
            QJsonObject server = element.toObject();
            replaceIn(server);
            element = server;
        }
        settings.insert(list, servers);
    }
    if (settings.contains(u"address"_s))
        replaceIn(settings);
    outbound.insert(u"settings"_s, settings);

    // With no name replaced, the core still sees the host it would have derived the TLS name from,
    // and there is nothing to write out.
    if (replacedHost.isEmpty() || !outbound.value(u"streamSettings"_s).isObject())
        return;
    QJsonObject stream = outbound.value(u"streamSettings"_s).toObject();
    for (const QString& section : {u"tlsSettings"_s, u"realitySettings"_s}) {
        // Cuts the eight letters of "Settings": "tlsSettings" becomes "tls" and "realitySettings"
        // becomes "reality". Only the section that the stream's security selects is touched.
        const QString security = section.chopped(8);
        if (stream.value(u"security"_s).toString() != security)
            continue;
        // A missing section starts as an empty object, so a stream that says "tls" without any
        // tlsSettings also receives its server name.
        QJsonObject tls = stream.value(section).toObject();
        if (tls.value(u"serverName"_s).toString().isEmpty())
            tls.insert(u"serverName"_s, replacedHost);
        stream.insert(section, tls);
    }
    outbound.insert(u"streamSettings"_s, stream);
}

// Every socket of the core carries our mark, so the routing lets it out directly instead of back into the tunnel.
void markSockets(QJsonObject& outbound, std::uint32_t mark)
{
    // Missing objects start empty and are created by the inserts. Other socket options are kept,
    // but a mark that came from outside is overwritten.
    QJsonObject stream = outbound.value(u"streamSettings"_s).toObject();
    QJsonObject sockopt = stream.value(u"sockopt"_s).toObject();
    sockopt.insert(u"mark"_s, qint64(mark));
    stream.insert(u"sockopt"_s, sockopt);
    outbound.insert(u"streamSettings"_s, stream);
}

// Maps lower-case host names to IPv4 addresses from two sources. The link's own "server_ip" is
// added last, so it replaces an entry of "auto_server_ips" for the same host.
QHash<QString, QString> resolvedAddresses(const QJsonObject& provider)
{
    QHash<QString, QString> addresses;
    const auto add = [&](const QString& host, const QString& address) {
        if (!host.isEmpty() && isIPv4Address(address) && address != u"0.0.0.0")
            addresses.insert(host.toLower(), address);
    };
    const QJsonObject autoAddresses = provider.value(u"auto_server_ips"_s).toObject();
    for (auto it = autoAddresses.begin(); it != autoAddresses.end(); ++it)
        add(it.key(), it.value().toString());
    const QString link = provider.value(u"connection_string"_s).toString();
    // The address says nothing about which host it belongs to; that is the link's host. Without a
    // readable link it is not used.
    if (const std::optional<LinkComponents> components = LinkComponents::parse(link); components && components->host)
        add(*components->host, provider.value(u"server_ip"_s).toString());
    return addresses;
}

// What arrives here is sent on by its tag: the rule that assembleCoreConfiguration puts first
// leads it to the API handler.
QJsonObject statsInbound(quint16 port)
{
    return {
        {u"tag"_s, statsInboundTag.toString()},
        {u"listen"_s, u"127.0.0.1"_s},
        {u"port"_s, port},
        {u"protocol"_s, u"dokodemo-door"_s},
        {u"settings"_s, QJsonObject {{u"address"_s, u"127.0.0.1"_s}}},
    };
}

// The settings name no target, because "followRedirect" takes the connection's original
// destination. The "tproxy" socket option lets the core receive traffic that was addressed
// elsewhere.
QJsonObject transparentInbound(quint16 port)
{
    return {
        {u"tag"_s, inboundTag.toString()},
        {u"listen"_s, u"127.0.0.1"_s},
        {u"port"_s, port},
        {u"protocol"_s, u"dokodemo-door"_s},
        {u"settings"_s, QJsonObject {{u"network"_s, u"tcp,udp"_s}, {u"followRedirect"_s, true}}},
        {u"streamSettings"_s, QJsonObject {{u"sockopt"_s, QJsonObject {{u"tproxy"_s, u"tproxy"_s}}}}},
    };
}

// Only to the one host: a connection to it cannot be sent anywhere else.
QJsonObject probeInbound(const ReachProbe& probe, qsizetype index)
{
    // The index makes the tags distinct, and the shared prefix lets isOurTag recognise them.
    return {
        {u"tag"_s, probeInboundTag.toString() + u'-' + QString::number(index)},
        {u"listen"_s, u"127.0.0.1"_s},
        {u"port"_s, probe.localPort},
        {u"protocol"_s, u"dokodemo-door"_s},
        {u"settings"_s, QJsonObject {{u"address"_s, probe.host}, {u"port"_s, probe.port}, {u"network"_s, u"tcp"_s}}},
    };
}

} // namespace

QJsonObject outboundFromLink(const QString& link)
{
    // The lower-case copy only serves to recognise the scheme. The link itself is parsed in its
    // original case, since passwords and paths depend on it.
    const QString lower = link.trimmed().toLower();
    QJsonObject outbound;
    if (lower.startsWith(u"hysteria2://") || lower.startsWith(u"hy2://")) {
        outbound = hysteriaOutbound(link.trimmed());
    } else {
        const std::optional<LinkComponents> components = LinkComponents::parse(link.trimmed());
        if (!components)
            throw tunnelError(unusableLink, u"The link cannot be read."_s + freshConfigurationAdvice);
        const QString scheme = components->scheme.toLower();
        if (scheme == u"vless")
            outbound = vlessOutbound(*components);
        else if (scheme == u"trojan")
            outbound = trojanOutbound(*components);
        else
            throw tunnelError(unusableLink, u"Links of this kind are not supported."_s + freshConfigurationAdvice);
    }
    // The tag also gives the probes' routing rule an outbound to name; assembleCoreConfiguration
    // reads it back from the first outbound.
    outbound.insert(u"tag"_s, u"proxy"_s);
    return outbound;
}

QJsonObject containedServiceConfiguration(const QString& text)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw tunnelError(
            unusableCoreConfiguration, u"The core configuration is not a JSON object."_s + freshConfigurationAdvice);
    const QJsonObject given = document.object();

    // Starts empty and copies only the named sections, so a section nobody thought of is dropped
    // instead of passed through.
    QJsonObject contained;
    for (const QString& section : keptSections) {
        if (given.contains(section))
            contained.insert(section, given.value(section));
    }

    QJsonArray outbounds;
    // Order is kept, since the first outbound is the default one. Entries that are not objects go,
    // and so do those carrying a reserved tag: an outbound called "tavik-stats" would clash with
    // the API handler.
    for (const QJsonValue value : given.value(u"outbounds"_s).toArray()) {
        if (value.isObject() && !isOurTag(value.toObject().value(u"tag"_s).toString()))
            outbounds.append(value);
    }
    // Checked after the filtering, so a configuration whose outbounds were all dropped fails too.
    // assembleCoreConfiguration relies on this when it takes the first outbound.
    if (outbounds.isEmpty())
        throw tunnelError(
            unusableCoreConfiguration, u"The core configuration has no outbound."_s + freshConfigurationAdvice);
    contained.insert(u"outbounds"_s, outbounds);

    if (contained.contains(u"routing"_s)) {
        QJsonObject routing = contained.value(u"routing"_s).toObject();
        QJsonArray rules;
        for (const QJsonValue value : routing.value(u"rules"_s).toArray()) {
            // Removes rules that would send traffic to a reserved tag, such as the statistics API.
            // A rule without an outboundTag stays, for instance one that names a balancer, and so
            // do the other members of the routing.
            if (value.isObject() && !isOurTag(value.toObject().value(u"outboundTag"_s).toString()))
                rules.append(value);
        }
        routing.insert(u"rules"_s, rules);
        contained.insert(u"routing"_s, routing);
    }
    if (contained.contains(u"dns"_s) && !contained.value(u"dns"_s).isObject())
        contained.remove(u"dns"_s);
    return contained;
}

QJsonObject assembleCoreConfiguration(const QJsonObject& provider, const CoreSettings& settings)
{
    const QString link = provider.value(u"connection_string"_s).toString();
    const QString coreText = provider.value(u"xray_config"_s).toString();
    // Either source is enough; only when both are absent is there nothing to run. A link of
    // nothing but spaces counts as absent.
    if (link.trimmed().isEmpty() && coreText.isEmpty())
        throw tunnelError(
            missingConfiguration, u"The configuration names no server. Choose a server and connect again."_s);

    // A core configuration wins over the link when both are given. The link then still serves
    // resolvedAddresses, which needs its host for "server_ip".
    QJsonObject configuration = coreText.isEmpty() ? QJsonObject {{u"outbounds"_s, QJsonArray {outboundFromLink(link)}}}
                                                   : containedServiceConfiguration(coreText);

    const QHash<QString, QString> addresses = resolvedAddresses(provider);
    QJsonArray outbounds;
    for (const QJsonValue value : configuration.value(u"outbounds"_s).toArray()) {
        QJsonObject outbound = value.toObject();
        useResolvedAddresses(outbound, addresses);
        markSockets(outbound, settings.mark);
        outbounds.append(outbound);
    }
    // Appended, not prepended, so that the server's outbound stays first and keeps the unmatched
    // traffic. It needs the mark as much as the others: without it, its connections would be
    // routed back into the tunnel.
    if (settings.directCountry) {
        QJsonObject direct {{u"tag"_s, directOutboundTag.toString()}, {u"protocol"_s, u"freedom"_s}};
        markSockets(direct, settings.mark);
        outbounds.append(direct);
    }
    configuration.insert(u"outbounds"_s, outbounds);

    QJsonObject routing = configuration.value(u"routing"_s).toObject();
    QJsonArray rules = routing.value(u"rules"_s).toArray();
    // For "ru" the rule matches "geoip:ru". The rules prepended further down land above this one,
    // so the final order is statistics, probes, direct country, then the rules from outside.
    if (settings.directCountry)
        rules.prepend(
            QJsonObject {{u"type"_s, u"field"_s}, {u"ip"_s, QJsonArray {u"geoip:"_s + *settings.directCountry}},
                {u"outboundTag"_s, directOutboundTag.toString()}});
    QJsonArray inbounds {transparentInbound(settings.inboundPort), statsInbound(settings.statsPort)};
    QJsonArray probeTags;
    // Each probe's tag is collected while its inbound is made, so the single rule below covers
    // exactly the inbounds that exist.
    for (qsizetype index = 0; index < qsizetype(settings.probes.size()); ++index) {
        const QJsonObject inbound = probeInbound(settings.probes[std::size_t(index)], index);
        inbounds.append(inbound);
        probeTags.append(inbound.value(u"tag"_s));
    }
    // The probes test the server, whatever the server's own rules would do with their hosts: they go out through
    // the first outbound, where everything that no rule matches goes.
    const QString serverTag = outbounds.first().toObject().value(u"tag"_s).toString();
    // A rule can only name an outbound that has a tag. If the first one has none, no rule is
    // added, and the probes pass through the remaining rules like other traffic.
    if (!probeTags.isEmpty() && !serverTag.isEmpty())
        rules.prepend(
            QJsonObject {{u"type"_s, u"field"_s}, {u"inboundTag"_s, probeTags}, {u"outboundTag"_s, serverTag}});
    // Prepended last and therefore tried first, so that no other rule can catch the statistics
    // queries before they reach the API handler.
    rules.prepend(QJsonObject {{u"type"_s, u"field"_s}, {u"inboundTag"_s, QJsonArray {statsInboundTag.toString()}},
        {u"outboundTag"_s, statsOutboundTag.toString()}});
    routing.insert(u"rules"_s, rules);
    configuration.insert(u"routing"_s, routing);

    configuration.insert(u"inbounds"_s, inbounds);
    configuration.insert(u"log"_s, QJsonObject {{u"loglevel"_s, u"warning"_s}});
    // The empty object is enough to switch counting on. The policy below makes the core count per
    // inbound, which yields names such as "inbound>>>tavik-tunnel-in>>>traffic>>>uplink", the form
    // CoreProcess looks for.
    configuration.insert(u"stats"_s, QJsonObject {});
    // The API handler answers under this tag like an outbound, though the list of outbounds has no
    // entry for it.
    configuration.insert(u"api"_s,
        QJsonObject {{u"tag"_s, statsOutboundTag.toString()}, {u"services"_s, QJsonArray {u"StatsService"_s}}});
    configuration.insert(u"policy"_s,
        QJsonObject {{u"system"_s, QJsonObject {{u"statsInboundUplink"_s, true}, {u"statsInboundDownlink"_s, true}}}});
    return configuration;
}

// This also removes the direct country rule when its "geoip:" entry was its only one. That
// country's traffic then follows the later rules or the first outbound instead of going around the
// tunnel.
QJsonObject withoutGeoRules(const QJsonObject& configuration, int* dropped)
{
    // An entry that is not a string reads as empty text, matches no prefix and is therefore kept.
    const auto needsGeoData = [](const QJsonValue& entry) {
        const QString text = entry.toString();
        return text.startsWith(u"geoip:"_s) || text.startsWith(u"geosite:"_s) || text.startsWith(u"ext:"_s);
    };
    int removed = 0;
    QJsonArray rules;
    for (const QJsonValue value : configuration.value(u"routing"_s).toObject().value(u"rules"_s).toArray()) {
        QJsonObject rule = value.toObject();
        bool keep = true;
        for (const QString& key : {u"ip"_s, u"source"_s, u"domain"_s, u"domains"_s}) {
            if (!rule.value(key).isArray())
                continue;
            const QJsonArray given = rule.value(key).toArray();
            QJsonArray kept;
            for (const QJsonValue entry : given)
                if (!needsGeoData(entry))
                    kept.append(entry);
            // Equal sizes mean nothing was taken out. A list that was empty from the start also
            // ends here, so it does not cost the rule its place.
            if (kept.size() == given.size())
                continue;
            if (kept.isEmpty())
                keep = false;
            rule.insert(key, kept);
        }
        // Something that is not an object goes back as it was, not as the empty object that
        // toObject() made of it.
        if (keep)
            rules.append(value.isObject() ? QJsonValue(rule) : value);
        else
            ++removed;
    }
    // Counts whole rules, not entries: a rule that merely lost part of a list is not included. It
    // is set to 0 when there was nothing to drop or no routing at all.
    if (dropped != nullptr)
        *dropped = removed;
    // Returning here avoids adding a routing section that the configuration did not have.
    if (!configuration.contains(u"routing"_s))
        return configuration;
    QJsonObject result = configuration;
    QJsonObject routing = result.value(u"routing"_s).toObject();
    routing.insert(u"rules"_s, rules);
    result.insert(u"routing"_s, routing);
    return result;
}

// CoreProcess::speaks compares these names exactly with the program's list of unspoken transports,
// so a changed spelling here has to change there too. They come in the order in which the
// outbounds first need them.
QStringList uncommonTransports(const QJsonObject& configuration)
{
    QStringList transports;
    const auto add = [&](const QString& transport) {
        if (!transports.contains(transport))
            transports.append(transport);
    };
    for (const QJsonValue value : configuration.value(u"outbounds"_s).toArray()) {
        const QJsonObject outbound = value.toObject();
        const QJsonObject stream = outbound.value(u"streamSettings"_s).toObject();
        const QString network = stream.value(u"network"_s).toString().toLower();
        // Either sign is enough, because a configuration from outside may show Hysteria in the
        // protocol or only in the stream's network.
        if (outbound.value(u"protocol"_s).toString().toLower().startsWith(u"hysteria") || network == u"hysteria")
            add(u"Hysteria2"_s);
        if (network == u"grpc")
            add(u"gRPC"_s);
        if (network == u"xhttp" || network == u"splithttp")
            add(u"XHTTP"_s);
        // Security is independent of the network, so this is tested in addition: an outbound with
        // gRPC over REALITY adds both names.
        if (stream.value(u"security"_s).toString().toLower() == u"reality")
            add(u"REALITY"_s);
    }
    return transports;
}

} // namespace tavik::tunnel
