#include "models/HysteriaLink.h"

#include "base/Localization.h"
#include "models/DirectRoutingRegion.h"

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;

TEST(HysteriaLink, ReadsCredentialsHostAndItemsOfEitherScheme)
{
    const auto link = HysteriaLink::parse(u"HY2://us%40er:p%3Ass@Node.Example:8443/?SNI=cdn.test&peer=peer.test"
                                          u"&obfs=none&obfs=salamander&obfs-password=o%26p&pinSHA256=AB%3ACD"
                                          u"&alpn=h3,%20%09,%20h2%20#Remark 1"_s);
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->auth, u"us@er:p:ss"_s);
    EXPECT_EQ(link->host, u"Node.Example"_s);
    EXPECT_EQ(link->port, 8443);
    EXPECT_EQ(link->sni, u"cdn.test"_s);
    EXPECT_EQ(link->obfsType, u"salamander"_s);
    EXPECT_EQ(link->obfsPassword, u"o&p"_s);
    EXPECT_EQ(link->pinnedPeerCertSha256, u"AB:CD"_s);
    EXPECT_EQ(link->alpn, (QStringList {u"h3"_s, u"h2"_s}));

    const auto plain = HysteriaLink::parse(u"hysteria2://secret@h.test?sni=&peer=peer.test"_s);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->auth, u"secret"_s);
    EXPECT_EQ(plain->port, 443);
    EXPECT_EQ(plain->sni, u"peer.test"_s);
    EXPECT_EQ(plain->obfsType, std::nullopt);
    EXPECT_TRUE(plain->alpn.isEmpty());

    EXPECT_EQ(HysteriaLink::parse(u"hy2://:pw@h.test"_s).value_or(HysteriaLink()).auth, u":pw"_s);
    EXPECT_EQ(HysteriaLink::parse(u"hy2://a@h.test"_s), HysteriaLink::parse(u"hy2://a@h.test:443#other remark"_s));
}

TEST(HysteriaLink, IsAbsentForLinksThatAreNotValidHysteria2Links)
{
    for (const char16_t* link : {u"hysteria2://h.test:443", u"hy2://@h.test", u"hy2://secret@", u"hy2://secret@:443",
             u"vless://id@h.test:443", u"hysteria://secret@h.test", u"hy2://se cret@h.test",
             u"hy2://secret@h.test:65536", u"hy2://secret@h.test?sni=%", u"hy2:/secret@h.test"})
        EXPECT_FALSE(HysteriaLink::parse(QString::fromUtf16(link))) << QString::fromUtf16(link).toStdString();
    // A user part that does not decode to UTF-8 leaves only the password.
    EXPECT_EQ(HysteriaLink::parse(u"hy2://%FF:pw@h.test"_s).value_or(HysteriaLink()).auth, u":pw"_s);
}

TEST(HysteriaLink, LookupFindsTheLinkTextOfAHostAndPort)
{
    const QStringList links = {
        u"vless://id@h.test:443?type=xhttp"_s,
        u"trojan://pw@h.test"_s,
        u"hy2://@h.test:443"_s,
        u"hy2://a@H.test:8443"_s,
        u"HYSTERIA2://b@h.TEST"_s,
    };
    const auto found = [&](const QString& host, std::optional<qint64> port) {
        return hysteriaLink(host, port, links).value_or(u"<none>"_s);
    };
    EXPECT_EQ(found(u"h.test"_s, 443), links[4]);
    EXPECT_EQ(found(u"h.Test"_s, 8443), links[3]);
    EXPECT_EQ(found(u"h.test"_s, std::nullopt), links[3]);
    EXPECT_EQ(found(u"h.test"_s, 2053), u"<none>"_s);
    EXPECT_EQ(found(u"other.test"_s, std::nullopt), u"<none>"_s);
}

TEST(DirectRoutingRegion, ReadsCodesAroundWhiteSpaceAndInAnyCase)
{
    const struct {
        std::optional<QString> code;
        std::optional<DirectRoutingRegion> expected;
    } cases[] = {
        {u" kz\n"_s, DirectRoutingRegion::kazakhstan},
        {u"ru"_s, DirectRoutingRegion::russia},
        {u"RO"_s, DirectRoutingRegion::romania},
        {u"RUS"_s, std::nullopt},
        {u"US"_s, std::nullopt},
        {u"  "_s, std::nullopt},
        {u""_s, std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(directRoutingRegion(code), expected) << code.value_or(u"<none>"_s).toStdString();

    QStringList codes;
    for (DirectRoutingRegion region : allCases<DirectRoutingRegion>())
        codes.append(rawValue(region));
    EXPECT_EQ(codes.join(u' '), u"RU KZ BY UZ GE AZ AM KG MD RO"_s);
    EXPECT_EQ(regionNameKey(DirectRoutingRegion::georgia), u"routing.country.ge"_s);
}

TEST(DirectRoutingRegion, EveryRegionIsNamedInBothLanguages)
{
    for (const auto& [language, russia] : {std::pair {Language::english, u"Russia"}, {Language::russian, u"Россия"}}) {
        const Localization localization(language);
        EXPECT_EQ(localized(regionNameKey(DirectRoutingRegion::russia)), QString::fromUtf16(russia));
        for (DirectRoutingRegion region : allCases<DirectRoutingRegion>())
            EXPECT_NE(localized(regionNameKey(region)), regionNameKey(region));
    }
}
