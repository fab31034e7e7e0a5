#include "models/Server.h"

#include "models/Country.h"

#include <QRegularExpression>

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

namespace {

// The keys of a flat object in the order its text has them.
QStringList keysInOrder(const QByteArray& text)
{
    QStringList keys;
    const QRegularExpression key(uR"re("(\w+)":)re"_s);
    for (const QRegularExpressionMatch& match : key.globalMatch(QString::fromUtf8(text)))
        keys.append(match.captured(1));
    return keys;
}

} // namespace

TEST(ServerRecord, IsWrittenWithItsKeysInDeclarationOrder)
{
    const Server server {u"nl-1"_s, u"Amsterdam (XHTTP)"_s, u"Netherlands"_s, u"NL"_s, u"North Holland"_s,
        u"Amsterdam"_s, u"nl1.tavik.test"_s, 443, u"vless"_s, 12, 30, true, false, false, u"xhttp"_s, u"XHTTP"_s,
        u"7"_s, 2, false, true, u"Нидерланды"_s, u"Амстердам"_s};
    const QByteArray text = json::write(server);
    EXPECT_EQ(keysInOrder(text),
        (QStringList {u"id"_s, u"name"_s, u"country"_s, u"countryCode"_s, u"city"_s, u"region"_s, u"ipAddress"_s,
            u"port"_s, u"protocol"_s, u"load"_s, u"pingMs"_s, u"available"_s, u"premium"_s, u"mobileBypass"_s,
            u"transport"_s, u"transportLabel"_s, u"nodeId"_s, u"lteMethod"_s, u"crimeaOnly"_s, u"manualOnly"_s,
            u"translatedCountry"_s, u"translatedCity"_s}))
        << text.toStdString();
    EXPECT_EQ(json::write(json::decode<Server>(text)), text);

    const Country country {u"DE"_s, u"Germany"_s, 12, std::nullopt, u"Германия"_s};
    EXPECT_EQ(json::write(country), R"({"code":"DE","name":"Germany","serversCount":12,"translatedName":"Германия"})");
}

TEST(CountryRecord, CountsServersLenientlyAndZeroOtherwise)
{
    for (const auto& [count, expected] : {std::pair {"12", 12}, {"\"12\"", 12}, {"\"twelve\"", 0}, {"null", 0}}) {
        const QByteArray text = R"({"code":"DE","name":"Germany","serversCount":)" + QByteArray(count) + "}";
        EXPECT_EQ(json::decode<Country>(text).serversCount, expected) << count;
    }
}
