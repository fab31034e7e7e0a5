// How the server list groups, orders and searches the catalogue.
#include "screens/connection/ServerCountryGrouping.h"

#include "api/APIFallbackState.h"
#include "api/APIFallbackTransport.h"
#include "base/Localization.h"
#include "support/FakeHttp.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

using namespace tavik;
using namespace tavik::test;
using namespace tavik::ServerCountryGrouping;
using namespace Qt::StringLiterals;

namespace {

// The sections for the inputs as a whole, arranged and searched at once.
ServerListSections deriveServerList(const ServerListInputs& inputs, const ServerDisplayNames& names)
{
    // The search works on sections that have already been arranged, so the arranging comes first.
    // Both steps get the same inputs and names, so the query and the catalogue can't drift apart
    // within a test.
    return searchServerList(arrangeServerList(inputs, names), inputs, names);
}

class ServerListTest : public ::testing::Test {
protected:
    // Builds an available server whose name and city are the same text. The code is stored as
    // given, so a lower-case "de" reaches the grouping unchanged.
    static Server server(const QString& id, const QString& code, const QString& city, bool bypass = false)
    {
        Server s;
        s.id = id;
        s.name = city;
        s.city = city;
        // Every code but DE and de gets the Netherlands, even UA and the empty code. A test that
        // searches by country name has to allow for that.
        s.country = code == u"DE" || code == u"de" ? u"Germany"_s : u"Netherlands"_s;
        s.countryCode = code;
        s.ipAddress = u"192.88.99.10"_s;
        s.available = true;
        s.mobileBypass = bypass;
        return s;
    }
    // Keeps the order of the servers, so comparing the ids checks the sorting as well as the
    // membership.
    static QStringList ids(const QList<Server>& servers)
    {
        QStringList out;
        for (const Server& s : servers)
            out.append(s.id);
        return out;
    }
    // A hit is either a whole country or a single server. The prefix keeps the two apart, so
    // "group NL" can't pass for a server whose id is NL.
    static QStringList describe(const QList<Hit>& hits)
    {
        QStringList out;
        for (const Hit& hit : hits)
            out.append(std::holds_alternative<Country>(hit) ? u"group "_s + std::get<Country>(hit).code
                                                            : u"server "_s + std::get<Server>(hit).id);
        return out;
    }

    Localization english {Language::english};
    VirtualClock clock;
    MemoryKeyValueStore preferences;
    FakeDeviceFacts device;
    FakeHttpClient http {clock};
    APIFallbackState fallback {clock};
    APIFallbackTransport transport {
        http, fallback, clock, {QUrl(u"https://api.tavik.test"_s), QUrl(u"https://api2.tavik.test"_s)}};
    // Members are built in the order of their declaration, so the names come after the store, the
    // device, the transport and the clock they are built from.
    ServerDisplayNames names {preferences, device, transport, u"https://api.tavik.test/api/v2"_s, clock};
};

TEST_F(ServerListTest, GroupsByCountryCodeWithDistinctLabels)
{
    const QList<Country> result
        = groups({server(u"1"_s, u"de"_s, u"Berlin"_s), server(u"2"_s, u"NL"_s, u"Amsterdam"_s),
                     server(u"3"_s, u"DE"_s, u"berlin"_s), server(u"4"_s, u"DE"_s, u"Frankfurt"_s)},
            names);
    ASSERT_EQ(result.size(), 2);
    EXPECT_EQ(result[0].code, u"DE");
    // Server 1 came in as "de", yet it shares the group with 3 and 4. Within the group the servers
    // keep their input order.
    EXPECT_EQ(ids(result[0].items), (QStringList {u"1"_s, u"3"_s, u"4"_s}));
    // Cities are compared without regard to case: Berlin and berlin give one label, and the labels
    // come out in lower case.
    EXPECT_EQ(result[0].cities, (QStringList {u"berlin"_s, u"frankfurt"_s}));
    EXPECT_EQ(result[1].code, u"NL");
    EXPECT_TRUE(groups({}, names).isEmpty());
}

TEST_F(ServerListTest, TheMobileSectionPutsCrimeaLastAndMethodsInOrder)
{
    Server crimea = server(u"c"_s, u"UA"_s, u"Simferopol"_s, true);
    crimea.crimeaOnly = true;
    Server second = server(u"m2"_s, u"DE"_s, u"LTE 2"_s, true);
    second.lteMethod = 2;
    Server first = server(u"m1"_s, u"DE"_s, u"LTE 1"_s, true);
    first.lteMethod = 1;
    // This one has no method number. It sorts after the numbered methods but still before Crimea.
    const Server plain = server(u"m0"_s, u"DE"_s, u"LTE"_s, true);
    ServerListInputs inputs;
    inputs.servers = {crimea, plain, second, first, server(u"r"_s, u"NL"_s, u"Amsterdam"_s)};
    // The same server is both in the catalogue and among the manual ones. The expected mobile
    // section lists m1 once.
    inputs.manualServers = {first};
    const ServerListSections sections = deriveServerList(inputs, names);
    EXPECT_EQ(ids(sections.mobileServers), (QStringList {u"m1"_s, u"m2"_s, u"m0"_s, u"c"_s}));
    // Crimea gets a group of its own, RU-CRIMEA, although its server carries the code UA. The
    // three German servers fold into one group.
    EXPECT_EQ(describe(sections.mobileHits), (QStringList {u"group DE"_s, u"group RU-CRIMEA"_s}));
    EXPECT_EQ(mobileEntryLabel(crimea, names), u"Crimea");
    EXPECT_EQ(mobileEntryLabel(first, names), u"Method 1");
    // The bypass servers stay out of this group. std::get throws if the first hit is a single
    // server, so this line also checks that an empty query yields whole countries.
    EXPECT_EQ(ids(std::get<Country>(sections.countryHits.first()).items), QStringList {u"r"_s});
}

TEST_F(ServerListTest, ADegradedCellularNetworkShowsOnlyBypassServersWhenThereAreSome)
{
    ServerListInputs inputs;
    inputs.servers = {server(u"r"_s, u"NL"_s, u"Amsterdam"_s), server(u"b"_s, u"NL"_s, u"Rotterdam"_s, true)};
    inputs.isOnCellular = true;
    inputs.cellularDegraded = true;
    ServerListSections sections = deriveServerList(inputs, names);
    EXPECT_EQ(ids(sections.visibleServers), QStringList {u"b"_s});
    // The one server left is a bypass server, which belongs to the mobile section, so there is
    // nothing to group by country.
    EXPECT_TRUE(sections.countryGroups.isEmpty());

    // Without a bypass server the filter would empty the list, so the ordinary server stays
    // visible even though the network is still marked as degraded.
    inputs.servers = {server(u"r"_s, u"NL"_s, u"Amsterdam"_s)};
    sections = deriveServerList(inputs, names);
    EXPECT_EQ(ids(sections.visibleServers), QStringList {u"r"_s});
}

TEST_F(ServerListTest, SearchFindsCountriesWholeAndCitiesOneByOne)
{
    ServerListInputs inputs;
    inputs.servers = {server(u"a"_s, u"NL"_s, u"Amsterdam"_s), server(u"b"_s, u"NL"_s, u"Rotterdam"_s),
        server(u"c"_s, u"DE"_s, u"Berlin"_s), server(u"m"_s, u"DE"_s, u"LTE Berlin"_s, true)};
    Server wifi = server(u"auto-wifi"_s, QString(), u"Auto"_s);
    Server lte = server(u"auto-lte"_s, QString(), u"Auto LTE"_s);
    inputs.autoServers = {wifi, lte};
    struct Case {
        const char* query;
        QStringList countries;
        QStringList mobile;
        int automatic;
    };
    // A match on the country's name gives the whole group, as "nether" does, while "dam" matches
    // two cities and gives servers a and b. The mobile section answers with its group, both to
    // "lt" and to "mobile". Two blanks leave countries and mobile unfiltered but give no automatic
    // entry, unlike the empty query, which gives both.
    for (const auto& [query, countries, mobile, automatic] : {
             Case {"", {u"group NL"_s, u"group DE"_s}, {u"group DE"_s}, 2},
             Case {"nether", {u"group NL"_s}, {}, 0},
             Case {"dam", {u"server a"_s, u"server b"_s}, {}, 0},
             Case {"lt", {}, {u"group DE"_s}, 1},
             Case {"mobile", {}, {u"group DE"_s}, 0},
             // A pasted tab is a blank like a space.
             Case {"\tmobile ", {}, {u"group DE"_s}, 0},
             Case {"au", {}, {}, 2},
             Case {"  ", {u"group NL"_s, u"group DE"_s}, {u"group DE"_s}, 0},
             Case {"zzz", {}, {}, 0},
         }) {
        inputs.searchText = QString::fromUtf8(query);
        const ServerListSections sections = deriveServerList(inputs, names);
        EXPECT_EQ(describe(sections.countryHits), countries) << query;
        EXPECT_EQ(describe(sections.mobileHits), mobile) << query;
        EXPECT_EQ(sections.filteredAutoServers.size(), automatic) << query;
        // The flag needs all three parts to be empty. With "au" it stays false, because the
        // automatic entries match even though no country does.
        EXPECT_EQ(sections.nothingFound, countries.isEmpty() && mobile.isEmpty() && automatic == 0) << query;
    }
}

TEST_F(ServerListTest, PingOrderPutsMeasuredServersFirstAndKeepsTies)
{
    const QList<Server> servers = {server(u"1"_s, u"NL"_s, u"Zwolle"_s), server(u"2"_s, u"NL"_s, u"Amsterdam"_s),
        server(u"3"_s, u"NL"_s, u"Breda"_s), server(u"4"_s, u"NL"_s, u"Delft"_s)};
    // With nothing measured the names decide: Amsterdam, Breda, Delft, Zwolle.
    EXPECT_EQ(pingOrderedIds(servers, {}), (QStringList {u"2"_s, u"3"_s, u"4"_s, u"1"_s}));
    // Server 3 leads with 10. Servers 1 and 4 tie at 40 and keep their input order, although Delft
    // would come before Zwolle by name. Server 2 has no measurement and goes last.
    EXPECT_EQ(pingOrderedIds(servers, {{u"1"_s, 40}, {u"4"_s, 40}, {u"3"_s, 10}}),
        (QStringList {u"3"_s, u"1"_s, u"4"_s, u"2"_s}));

    ServerListInputs inputs;
    inputs.servers = servers;
    // A stale id is ignored; a server missing from the order goes last.
    inputs.sortedServerIds = {u"gone"_s, u"3"_s, u"1"_s, u"3"_s};
    // The order names 3 twice, but the server is listed once, at its first place.
    EXPECT_EQ(ids(deriveServerList(inputs, names).visibleServers), (QStringList {u"3"_s, u"1"_s, u"2"_s, u"4"_s}));
}

} // namespace
