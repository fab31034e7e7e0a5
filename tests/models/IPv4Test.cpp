#include "models/IPv4.h"

#include "support/Fakes.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;

TEST(IPv4, RecognisesOnlyDottedDecimalAddresses)
{
    for (const auto& [host, expected] : {std::pair {u"8.8.8.8"_s, true}, {u"0.0.0.0"_s, true},
             {u"255.255.255.255"_s, true}, {u"256.1.1.1"_s, false}, {u"1.2.3"_s, false}, {u"1.2.3.4.5"_s, false},
             {u"api.tavik.test"_s, false}, {u"::1"_s, false}, {u""_s, false}, {u" 8.8.8.8"_s, false}})
        EXPECT_EQ(isIPv4Address(host), expected) << host.toStdString();

    std::array<std::uint8_t, 4> address {};
    EXPECT_EQ(inetPtonIPv4(u"203.0.113.7"_s, address), 1);
    EXPECT_EQ(address, (std::array<std::uint8_t, 4> {203, 0, 113, 7}));
}

TEST(IPv4, ResolvesNamesButNotAddresses)
{
    test::FakeNameResolver resolver;
    resolver.answers.insert(u"api.tavik.test"_s, {QHostAddress(u"192.88.99.10"_s), QHostAddress(u"192.88.99.11"_s)});
    EXPECT_EQ(test::run(resolveIPv4(resolver, u"192.88.99.4"_s, {})), u"192.88.99.4"_s);
    EXPECT_TRUE(resolver.asked.isEmpty());
    EXPECT_EQ(test::run(resolveIPv4(resolver, u"api.tavik.test"_s, {})), u"192.88.99.10"_s);
    EXPECT_EQ(test::run(resolveIPv4(resolver, u"nowhere.tavik.test"_s, {})), std::nullopt);
    EXPECT_EQ(resolver.asked, (QStringList {u"api.tavik.test"_s, u"nowhere.tavik.test"_s}));
}

TEST(IPv4, TakesReservedAndMalformedAddressesForUnusable)
{
    for (const auto& [address, expected] : {
             std::pair {u"10.1.2.3"_s, true},
             {u"172.31.255.255"_s, true},
             {u"192.168.0.1"_s, true},
             {u"169.254.10.10"_s, true},
             {u"100.127.0.1"_s, true},
             {u"198.19.255.255"_s, true},
             {u"192.0.2.55"_s, true},
             {u"198.51.100.1"_s, true},
             {u"203.0.113.200"_s, true},
             {u"0.1.2.3"_s, true},
             {u"127.0.0.1"_s, true},
             {u"224.0.0.1"_s, true},
             {u"255.255.255.255"_s, true},
             {u"1.2.3"_s, true},
             {u"1.2.3.256"_s, true},
             {u""_s, true},
             {u"api.tavik.test"_s, true},
             {u"8.8.8.8"_s, false},
             {u"172.32.0.1"_s, false},
             {u"172.15.255.255"_s, false},
             {u"100.128.0.1"_s, false},
             {u"100.63.255.255"_s, false},
             {u"198.20.0.1"_s, false},
             {u"192.0.3.1"_s, false},
             {u"192.88.99.10"_s, false},
             {u"223.255.255.255"_s, false},
             // The octets are read leniently: empty pieces drop out, pieces that are no number are skipped.
             {u"1..2.3.4"_s, false},
             {u"10..2.3.4"_s, true},
             {u"x.8.8.8.8"_s, false},
             {u"x.10.8.8.8"_s, true},
             {u"+8.8.8.8"_s, false},
             {u"+10.8.8.8"_s, true},
             {u"-0.8.8.8"_s, true},
             {u"-1.8.8.8.8"_s, false},
             {u"4294967296.8.8.8.8"_s, false},
             {u"4294967295.8.8.8"_s, true},
         })
        EXPECT_EQ(isReservedIPv4(address), expected) << address.toStdString();
}

TEST(IPv4, MatchesNetworksByTheirPrefix)
{
    const std::uint32_t google = 0x08080808;
    EXPECT_TRUE(ipv4InCIDR(u"10.0.0.0"_s, 0, google));
    EXPECT_FALSE(ipv4InCIDR(u"10.0.0"_s, 0, google));
    EXPECT_TRUE(ipv4InCIDR(u"8.8.8.8"_s, 32, google));
    EXPECT_FALSE(ipv4InCIDR(u"8.8.8.9"_s, 32, google));
    EXPECT_TRUE(ipv4InCIDR(u"8.8.8.9"_s, 31, google));
    EXPECT_TRUE(ipv4InCIDR(u"0.0.0.0"_s, 4, google));
    EXPECT_FALSE(ipv4InCIDR(u"128.0.0.0"_s, 1, google));
}
