#include "models/Server.h"

#include "models/Country.h"

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;

TEST(ServerRecord, ReadsTheServiceFormAndWritesItBack)
{
    const auto server = json::decode<Server>(QByteArray(R"json({"id":42,"name":"Frankfurt (XHTTP)","country":"Germany",
        "country_code":"DE","ip_address":"de1.tavik.test","port":"+443","available":true,"node_id":7,
        "lte_method":"2","crimea_only":"yes","transport_label":"XHTTP"})json"),
        {.snakeCaseKeys = true});
    EXPECT_EQ(server.id, u"42"_s);
    EXPECT_EQ(server.countryCode, u"DE"_s);
    EXPECT_EQ(server.port, 443);
    EXPECT_EQ(server.nodeId, u"7"_s);
    EXPECT_EQ(server.lteMethod, std::nullopt);
    EXPECT_EQ(server.crimeaOnly, std::nullopt);
    EXPECT_FALSE(server.mobileBypass);

    const QJsonObject written = json::encodeObject(server);
    EXPECT_EQ(written.value(u"id"_s), QJsonValue(u"42"_s));
    EXPECT_EQ(written.value(u"countryCode"_s), QJsonValue(u"DE"_s));
    EXPECT_FALSE(written.contains(u"city"_s));
    const auto again = json::decode<Server>(QJsonValue(written));
    EXPECT_EQ(json::compact(json::encode(again)), json::compact(QJsonValue(written)));
}

TEST(CountryRecord, CountsServersLenientlyAndZeroOtherwise)
{
    for (const auto& [count, expected] : {std::pair {"12", 12}, {"\"12\"", 12}, {"\"twelve\"", 0}, {"null", 0}}) {
        const QByteArray text = R"({"code":"DE","name":"Germany","serversCount":)" + QByteArray(count) + "}";
        EXPECT_EQ(json::decode<Country>(text).serversCount, expected) << count;
    }
}
