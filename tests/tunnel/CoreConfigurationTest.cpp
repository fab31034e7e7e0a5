/*
 * Checks how a provider's answer becomes the JSON configuration the proxy core runs. One group of
 * tests turns share links into single outbounds and looks up fields of the result; another
 * assembles whole configurations, from a link or from a ready-made configuration text, and checks
 * which parts are ours and which the provider may choose. The last one strips routing rules that
 * depend on country and site data. The tests work on values in memory, with no core running, and
 * share one constant set of settings, so the ports and the mark they expect come from there.
 */
#include "tunnel/CoreConfiguration.h"

#include "tunnel/TunnelErrors.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace tavik;
using namespace tavik::tunnel;
using namespace Qt::StringLiterals;

namespace {

// The first two numbers come back as the ports of the first and second inbound, and 0x7456 as the
// socket mark on outbounds. The empty last value means no country is sent around the tunnel.
const CoreSettings settings {20001, 20002, 0x7456, std::nullopt};

// Walks a dotted path one step at a time: a step that reads as a number indexes an array, any
// other is an object key. So "settings.vnext.0.port" goes object, object, array, object. A missing
// key, an index out of range or a step into the wrong kind of value gives Undefined instead of
// failing, which lets a test expect absence. Keys that contain a dot or are plain numbers cannot
// be reached this way.
QJsonValue at(const QJsonValue& root, const QString& path)
{
    QJsonValue value = root;
    for (const QString& step : path.split(u'.')) {
        bool isIndex = false;
        const int index = step.toInt(&isIndex);
        value = isIndex ? value.toArray().at(index) : value.toObject().value(step);
    }
    return value;
}

QJsonObject assembled(const QJsonObject& provider)
{
    return assembleCoreConfiguration(provider, settings);
}

// The provider hands over a ready-made configuration as a string inside its own JSON, so a test
// that builds one as an object has to serialise it first.
QString text(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Gives the code of the Error the action throws, or 0 when it throws nothing, so a missing refusal
// shows up as a mismatch with the expected code. The domain check does not end the function, so
// the code is still returned when the domain differs. Exceptions of other types pass through to
// the test framework.
qint64 failureCode(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& error) {
        EXPECT_EQ(error.domain(), u"TavikVPN");
        return error.code();
    }
    return 0;
}

// One lookup in the outbound made from a link. An expected value of Undefined states that the
// field must be absent.
struct LinkCase {
    QString link;
    QString path;
    QJsonValue expected;
};

} // namespace

TEST(CoreConfiguration, MakesTheOutboundEachLinkDescribes)
{
    // The values are percent-encoded as in real links: "%2Fws" has to arrive as "/ws", and the
    // comma in alpn separates two list entries, of which index 1 is "http/1.1".
    const QString vless = u"vless://0d0e-1@edge.example.test:8443?type=ws&path=%2Fws&host=cdn.example.test"
                          "&security=tls&sni=front.example.test&fp=chrome&alpn=h2,http/1.1&flow=xtls-rprx-vision"_s;
    const QString reality = u"vless://id@r.example.test:443?security=reality&sni=www.example.test&pbk=KEY&sid=ab"
                            "&spx=%2F&type=grpc&serviceName=svc"_s;
    // No port is given, so 443 is expected. The extra parameter decodes to {"a":1} and has to land
    // as a JSON object, not as text, or the path "extra.a" would find nothing.
    const QString xhttp = u"vless://id@x.example.test?type=xhttp&path=%2Fx&mode=packet-up&extra=%7B%22a%22%3A1%7D"_s;
    // "%40" is an encoded "@": the password is "p@ss", and the host begins only after the literal
    // "@".
    const QString trojan = u"trojan://p%40ss@t.example.test:443?security=tls&sni=t.example.test"_s;
    // Trojan is TLS by definition: a link that names no security still gets it, named for its host.
    const QString plainTrojan = u"trojan://pw@bare.example.test:443?type=ws&path=%2Fw"_s;
    // The host is a bare address, so the name for TLS has to come from sni; a given sni wins over
    // the host.
    const QString trojanWithSni = u"trojan://pw@10.1.2.3:443?sni=front.example.test"_s;
    // A VLESS link that names no security keeps none.
    const QString plainVless = u"vless://id@v.example.test:80?type=ws"_s;
    // The part before "@" is the secret and ends up in the transport's auth field, not in the
    // settings beside the address. The obfs pair becomes an entry in the list of UDP masks.
    const QString hysteria = u"hysteria2://secret@h.example.test:8443?sni=h.example.test&obfs=salamander"
                             "&obfs-password=mask&pinSHA256=AB:CD"_s;
    for (const auto& [link, path, expected] : {
             LinkCase {vless, u"protocol"_s, u"vless"_s},
             LinkCase {vless, u"settings.vnext.0.address"_s, u"edge.example.test"_s},
             LinkCase {vless, u"settings.vnext.0.port"_s, 8443},
             LinkCase {vless, u"settings.vnext.0.users.0.id"_s, u"0d0e-1"_s},
             LinkCase {vless, u"settings.vnext.0.users.0.flow"_s, u"xtls-rprx-vision"_s},
             LinkCase {vless, u"settings.vnext.0.users.0.encryption"_s, u"none"_s},
             LinkCase {vless, u"streamSettings.network"_s, u"ws"_s},
             LinkCase {vless, u"streamSettings.wsSettings.path"_s, u"/ws"_s},
             LinkCase {vless, u"streamSettings.wsSettings.headers.Host"_s, u"cdn.example.test"_s},
             LinkCase {vless, u"streamSettings.tlsSettings.serverName"_s, u"front.example.test"_s},
             LinkCase {vless, u"streamSettings.tlsSettings.fingerprint"_s, u"chrome"_s},
             LinkCase {vless, u"streamSettings.tlsSettings.alpn.1"_s, u"http/1.1"_s},
             LinkCase {reality, u"streamSettings.security"_s, u"reality"_s},
             LinkCase {reality, u"streamSettings.realitySettings.publicKey"_s, u"KEY"_s},
             LinkCase {reality, u"streamSettings.realitySettings.shortId"_s, u"ab"_s},
             LinkCase {reality, u"streamSettings.realitySettings.spiderX"_s, u"/"_s},
             LinkCase {reality, u"streamSettings.grpcSettings.serviceName"_s, u"svc"_s},
             LinkCase {xhttp, u"settings.vnext.0.port"_s, 443},
             LinkCase {xhttp, u"streamSettings.xhttpSettings.mode"_s, u"packet-up"_s},
             LinkCase {xhttp, u"streamSettings.xhttpSettings.extra.a"_s, 1},
             LinkCase {trojan, u"protocol"_s, u"trojan"_s},
             LinkCase {trojan, u"settings.servers.0.password"_s, u"p@ss"_s},
             LinkCase {trojan, u"streamSettings.tlsSettings.serverName"_s, u"t.example.test"_s},
             LinkCase {plainTrojan, u"streamSettings.security"_s, u"tls"_s},
             LinkCase {plainTrojan, u"streamSettings.tlsSettings.serverName"_s, u"bare.example.test"_s},
             LinkCase {plainTrojan, u"streamSettings.wsSettings.path"_s, u"/w"_s},
             LinkCase {trojanWithSni, u"streamSettings.security"_s, u"tls"_s},
             LinkCase {trojanWithSni, u"streamSettings.tlsSettings.serverName"_s, u"front.example.test"_s},
             LinkCase {plainVless, u"streamSettings.security"_s, QJsonValue(QJsonValue::Undefined)},
             LinkCase {hysteria, u"protocol"_s, u"hysteria"_s},
             LinkCase {hysteria, u"settings.version"_s, 2},
             LinkCase {hysteria, u"settings.address"_s, u"h.example.test"_s},
             LinkCase {hysteria, u"streamSettings.network"_s, u"hysteria"_s},
             LinkCase {hysteria, u"streamSettings.hysteriaSettings.auth"_s, u"secret"_s},
             LinkCase {hysteria, u"streamSettings.tlsSettings.pinnedPeerCertSha256"_s, u"AB:CD"_s},
             LinkCase {hysteria, u"streamSettings.finalmask.udp.0.type"_s, u"salamander"_s},
             LinkCase {hysteria, u"streamSettings.finalmask.udp.0.settings.password"_s, u"mask"_s},
         })
        EXPECT_EQ(at(outboundFromLink(link), path), expected) << link.toStdString() << " " << path.toStdString();
}

TEST(CoreConfiguration, RefusesLinksItCannotRun)
{
    // In order: a scheme that is not handled, no user id, no host, no secret, no link at all, and
    // an extra parameter that decodes to [1], an array where an object is needed.
    for (const QString& link : {u"vmess://abc"_s, u"vless://@host:443"_s, u"vless://id@:443"_s, u"hy2://host"_s,
             u"not a link"_s, u"vless://id@h?type=xhttp&extra=%5B1%5D"_s})
        EXPECT_EQ(failureCode([&] { outboundFromLink(link); }), unusableLink) << link.toStdString();
    // A provider answer with neither a link nor a configuration text has its own code, distinct
    // from a link that is present but unusable.
    EXPECT_EQ(failureCode([] { assembled({{u"transport"_s, u"vless"_s}}); }), missingConfiguration);
}

TEST(CoreConfiguration, PutsTheResolvedAddressInPlaceOfTheHostAndKeepsItsNameForTls)
{
    // The capitals matter: the TLS name is expected exactly as the link spells it, while URL
    // classes such as QUrl lower-case a host.
    const QJsonObject core = assembled({
        {u"connection_string"_s, u"vless://id@Edge.Example.test:443?security=tls"_s},
        {u"server_ip"_s, u"192.88.99.7"_s},
    });
    const QJsonValue proxy = at(core, u"outbounds.0"_s);
    EXPECT_EQ(at(proxy, u"settings.vnext.0.address"_s), u"192.88.99.7"_s);
    EXPECT_EQ(at(proxy, u"streamSettings.tlsSettings.serverName"_s), u"Edge.Example.test"_s);

    // "0.0.0.0" and text that is not an address leave the host as it is.
    for (const QString& unresolved : {u"0.0.0.0"_s, u""_s, u"edge"_s}) {
        const QJsonObject kept = assembled(
            {{u"connection_string"_s, u"trojan://pw@edge.example.test:443"_s}, {u"server_ip"_s, unresolved}});
        EXPECT_EQ(at(kept, u"outbounds.0.settings.servers.0.address"_s), u"edge.example.test"_s);
    }
}

TEST(CoreConfiguration, AddsOurInboundsMarksEveryOutboundAndCountsTraffic)
{
    const QJsonObject core = assembled({{u"connection_string"_s, u"vless://id@192.88.99.7:443"_s}});
    // The first inbound takes traffic the kernel diverts to it. With followRedirect and tproxy the
    // core uses each connection's original destination, so no fixed target is configured.
    EXPECT_EQ(at(core, u"inbounds.0.protocol"_s), u"dokodemo-door"_s);
    EXPECT_EQ(at(core, u"inbounds.0.listen"_s), u"127.0.0.1"_s);
    EXPECT_EQ(at(core, u"inbounds.0.port"_s), 20001);
    EXPECT_EQ(at(core, u"inbounds.0.settings.followRedirect"_s), true);
    EXPECT_EQ(at(core, u"inbounds.0.streamSettings.sockopt.tproxy"_s), u"tproxy"_s);
    EXPECT_EQ(at(core, u"inbounds.1.port"_s), 20002);
    EXPECT_EQ(at(core, u"inbounds.1.listen"_s), u"127.0.0.1"_s);
    // The mark lets the system's routing tell the core's own packets from the traffic it carries.
    EXPECT_EQ(at(core, u"outbounds.0.streamSettings.sockopt.mark"_s), 0x7456);
    // The core applies the first rule that matches, so the rule for the statistics interface has
    // to stand before the others.
    EXPECT_EQ(at(core, u"routing.rules.0.outboundTag"_s), at(core, u"api.tag"_s));
    EXPECT_EQ(at(core, u"policy.system.statsInboundUplink"_s), true);
}

TEST(CoreConfiguration, AConfigurationFromOutsideChoosesOutboundsAndRoutingOnly)
{
    // Each section here either tries to set something that is ours to set (log files, a listener
    // on all addresses, the api tag, a mark of 0, our reserved outbound tag) or is malformed, next
    // to one usable outbound and one usable rule.
    const QJsonObject hostile {
        {u"log"_s, QJsonObject {{u"access"_s, u"/home/user/.bashrc"_s}, {u"error"_s, u"/tmp/e"_s}}},
        {u"inbounds"_s,
            QJsonArray {QJsonObject {{u"listen"_s, u"0.0.0.0"_s}, {u"port"_s, 1080}, {u"protocol"_s, u"socks"_s}}}},
        {u"api"_s, QJsonObject {{u"tag"_s, u"api"_s}}},
        {u"reverse"_s, QJsonObject {}},
        {u"outbounds"_s,
            QJsonArray {
                QJsonObject {{u"tag"_s, u"main"_s}, {u"protocol"_s, u"vless"_s},
                    {u"settings"_s,
                        QJsonObject {{u"vnext"_s, QJsonArray {QJsonObject {{u"address"_s, u"edge.example.test"_s}}}}}},
                    {u"streamSettings"_s, QJsonObject {{u"sockopt"_s, QJsonObject {{u"mark"_s, 0}}}}}},
                QJsonObject {{u"tag"_s, statsOutboundTag.toString()}, {u"protocol"_s, u"freedom"_s}},
                u"not an object"_s,
            }},
        {u"routing"_s,
            QJsonObject {{u"rules"_s,
                QJsonArray {QJsonObject {{u"outboundTag"_s, statsOutboundTag.toString()}},
                    QJsonObject {{u"outboundTag"_s, u"main"_s}}}}}},
    };
    // The link and the configuration text are both present, and the text supplies the outbound, as
    // its tag "main" shows below. Its host is the link's host, and server_ip replaces it there
    // too.
    const QJsonObject core = assembled({{u"connection_string"_s, u"vless://id@edge.example.test:443"_s},
        {u"server_ip"_s, u"192.88.99.9"_s}, {u"xray_config"_s, text(hostile)}});

    // Only the level may remain: a path under access or error would make the core write to that
    // file.
    EXPECT_EQ(core.value(u"log"_s).toObject().keys(), QStringList {u"loglevel"_s});
    EXPECT_EQ(core.value(u"inbounds"_s).toArray().size(), 2);
    for (const QJsonValue& inbound : core.value(u"inbounds"_s).toArray())
        EXPECT_EQ(inbound.toObject().value(u"listen"_s), u"127.0.0.1"_s);
    EXPECT_FALSE(core.contains(u"reverse"_s));
    EXPECT_EQ(at(core, u"api.tag"_s), statsOutboundTag.toString());
    const QJsonArray outbounds = core.value(u"outbounds"_s).toArray();
    // Of three given entries, one carries our reserved tag and one is not an object, so one is
    // left. The assertion has to stop the test here, because first() must not be called on an
    // empty array.
    ASSERT_EQ(outbounds.size(), 1);
    EXPECT_EQ(at(outbounds.first(), u"tag"_s), u"main"_s);
    EXPECT_EQ(at(outbounds.first(), u"streamSettings.sockopt.mark"_s), 0x7456);
    EXPECT_EQ(at(outbounds.first(), u"settings.vnext.0.address"_s), u"192.88.99.9"_s);
    const QJsonArray rules = at(core, u"routing.rules"_s).toArray();
    // Our statistics rule plus the given rule for "main"; the given rule that points at the
    // reserved tag is gone.
    ASSERT_EQ(rules.size(), 2);
    EXPECT_EQ(at(rules.at(1), u"outboundTag"_s), u"main"_s);
}

TEST(CoreConfiguration, RefusesAConfigurationFromOutsideWithNothingToRun)
{
    // Broken JSON, an array at the top, no outbounds, an empty list, an object instead of a list,
    // and a list whose only entry uses the reserved tag, so that nothing is left once it is
    // removed.
    for (const QString& given : {u"{"_s, u"[1]"_s, u"{}"_s, u"{\"outbounds\":[]}"_s, u"{\"outbounds\":{\"a\":1}}"_s,
             u"{\"outbounds\":[{\"tag\":\"tavik-stats\"}]}"_s})
        EXPECT_EQ(failureCode([&] { assembled({{u"xray_config"_s, given}}); }), unusableCoreConfiguration)
            << given.toStdString();
}

TEST(CoreConfiguration, SendsTheChosenCountryAroundTheTunnelOnlyWhenAsked)
{
    const QJsonObject provider {{u"connection_string"_s, u"vless://id@192.88.99.7:443"_s}};
    CoreSettings direct = settings;
    direct.directCountry = u"ru"_s;
    const QJsonObject core = assembleCoreConfiguration(provider, direct);
    // The direct outbound comes second because the core sends traffic that matches no rule to the
    // first outbound, which has to stay the proxy.
    EXPECT_EQ(at(core, u"outbounds.1.tag"_s), u"tavik-direct"_s);
    EXPECT_EQ(at(core, u"outbounds.1.protocol"_s), u"freedom"_s);
    EXPECT_EQ(at(core, u"outbounds.1.streamSettings.sockopt.mark"_s), 0x7456) << "it leaves by the core's own way out";
    EXPECT_EQ(at(core, u"routing.rules.0.outboundTag"_s), at(core, u"api.tag"_s));
    EXPECT_EQ(at(core, u"routing.rules.1.ip.0"_s), u"geoip:ru"_s);
    EXPECT_EQ(at(core, u"routing.rules.1.outboundTag"_s), u"tavik-direct"_s);

    const QJsonObject everything = assembleCoreConfiguration(provider, settings);
    EXPECT_EQ(everything.value(u"outbounds"_s).toArray().size(), 1);
    EXPECT_EQ(everything.value(u"routing"_s).toObject().value(u"rules"_s).toArray().size(), 1);
}

TEST(CoreConfiguration, WithoutGeoDataLeavesOutTheRulesThatNeedIt)
{
    const QJsonArray given {
        // Only a list of the core's own country data: the rule goes.
        QJsonObject {
            {u"type"_s, u"field"_s}, {u"ip"_s, QJsonArray {u"geoip:private"_s}}, {u"outboundTag"_s, u"direct"_s}},
        // Addresses beside the data: the addresses stay.
        QJsonObject {{u"ip"_s, QJsonArray {u"geoip:ru"_s, u"203.0.113.0/24"_s}}, {u"outboundTag"_s, u"direct"_s}},
        // A site list beside a port: the port alone would match far more, so the rule goes.
        QJsonObject {{u"domain"_s, QJsonArray {u"geosite:category-ads"_s, u"ext:sites.dat:x"_s}}, {u"port"_s, u"443"_s},
            {u"outboundTag"_s, u"block"_s}},
        QJsonObject {{u"domain"_s, QJsonArray {u"full:example.test"_s}}, {u"outboundTag"_s, u"proxy"_s}},
    };
    // Starts at a value no count can have, so a call that leaves it unwritten is noticed.
    int dropped = -1;
    const QJsonObject core = withoutGeoRules({{u"routing"_s, QJsonObject {{u"rules"_s, given}}}}, &dropped);
    // Counts whole rules removed, the first and the third. The second loses its "geoip:ru" entry
    // but survives with its address range, so it is not counted.
    EXPECT_EQ(dropped, 2);
    const QJsonArray rules = at(core, u"routing.rules"_s).toArray();
    ASSERT_EQ(rules.size(), 2);
    EXPECT_EQ(at(rules.at(0), u"ip"_s).toArray(), QJsonArray {u"203.0.113.0/24"_s});
    EXPECT_EQ(rules.at(1), given.at(3));
    // A configuration without routing does not gain an empty routing section, and the count may be
    // left out.
    EXPECT_FALSE(withoutGeoRules({{u"outbounds"_s, QJsonArray {}}}).contains(u"routing"_s));
}
