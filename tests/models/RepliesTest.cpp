#include "models/Replies.h"

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

QByteArray server(const char* id, bool withAvailability = true)
{
    return R"({"id":)" + QByteArray(id) + R"(,"name":"Riga","country":"Latvia","country_code":"LV",
        "ip_address":"lv1.tavik.test")"
        + (withAvailability ? R"(,"available":true})" : "}");
}

template <typename Reply> Reply reply(const QByteArray& text)
{
    return json::decode<Reply>(text, {.snakeCaseKeys = true});
}

} // namespace

TEST(ServersReply, ReadsItsListsAndFailsAsAWholeOnOneBadServer)
{
    EXPECT_TRUE(reply<ServersResponse>(R"({"success":true,"servers":[]})").servers.isEmpty());

    const auto full = reply<ServersResponse>(R"({"success":true,"servers":[)" + server("1") + "," + server("\"2\"")
        + R"(],"bypass_plan":["mts","beeline"],"carrier":"MTS","manual_servers":[)" + server("3") + "]}");
    ASSERT_EQ(full.servers.size(), 2);
    EXPECT_EQ(full.servers[1].id, u"2"_s);
    EXPECT_EQ(full.bypassPlan, (QStringList {u"mts"_s, u"beeline"_s}));
    EXPECT_EQ(full.carrier, u"MTS"_s);
    ASSERT_TRUE(full.manualServers);
    EXPECT_EQ(full.manualServers->first().id, u"3"_s);

    const auto withoutPlan = reply<ServersResponse>(R"({"success":true,"servers":[],"bypass_plan":null})");
    EXPECT_EQ(withoutPlan.bypassPlan, std::nullopt);
    EXPECT_EQ(withoutPlan.manualServers, std::nullopt);

    for (const QByteArray& text : {QByteArray(R"({"success":true})"),
             R"({"success":true,"servers":[)" + server("1") + "," + server("2", false) + "]}",
             R"({"success":true,"servers":[],"manual_servers":[)" + server("3", false) + "]}",
             QByteArray(R"({"success":true,"servers":[],"bypass_plan":["mts",7]})"), QByteArray(R"({"servers":[]})")})
        EXPECT_THROW(reply<ServersResponse>(text), json::DecodeError) << text.constData();
}

TEST(Replies, FailWithoutTheirRequiredPayload)
{
    EXPECT_THROW(reply<ProfileResponse>(R"({"success":true})"), json::DecodeError);
    EXPECT_THROW(reply<MessageResponse>(R"({"success":true})"), json::DecodeError);
    EXPECT_THROW(reply<SessionResponse>(R"({"success":true,"session":{"server_name":"Riga"}})"), json::DecodeError);
    EXPECT_THROW(reply<GenerateKeyResponse>(R"({"success":true,"config":{"key_id":1}})"), json::DecodeError);
    EXPECT_THROW(reply<StatsResponse>(R"({"success":true})"), json::DecodeError);
    EXPECT_THROW(
        reply<CountriesResponse>(R"({"success":true,"countries":[{"code":"DE","name":"Germany"},{"code":"FR"}]})"),
        json::DecodeError);
    EXPECT_THROW(reply<OkResponse>(R"({"success":"true"})"), json::DecodeError);
    EXPECT_THROW(reply<OkResponse>(R"({})"), json::DecodeError);
}

TEST(Replies, ReadTheirPayloads)
{
    const auto profile = reply<ProfileResponse>(R"({"success":true,"user":{"id":5,"email":"ann@tavik.test"}})");
    EXPECT_EQ(profile.user.email, u"ann@tavik.test"_s);
    EXPECT_EQ(reply<MessageResponse>(R"({"success":false,"message":"Sent"})").message, u"Sent"_s);
    EXPECT_EQ(
        reply<SessionResponse>(R"({"success":true,"session":{"id":8,"data_total_mb":1.5}})").session.dataTotalMb, 1.5);
    EXPECT_EQ(reply<GenerateKeyResponse>(R"({"success":true,"config":{"uuid":"9b1f"}})").config.uuid, u"9b1f"_s);
    EXPECT_EQ(
        reply<StatsResponse>(R"({"success":true,"stats":{"period":"month","total_data_mb":1,"sessions_count":2}})")
            .stats.sessionsCount,
        2);
    EXPECT_EQ(
        reply<CountriesResponse>(R"({"success":true,"countries":[{"code":"DE","name":"Germany"}]})").countries.size(),
        1);
    EXPECT_FALSE(reply<OkResponse>(R"({"success":false})").success);
}

TEST(AuthReply, ReadsWithOnlySuccessOrWithTheWholeSignIn)
{
    const auto bare = reply<AuthResponse>(R"({"success":true})");
    EXPECT_TRUE(bare.success);
    EXPECT_FALSE(bare.user || bare.token || bare.needsVerification || bare.email || bare.message);

    const auto pending = reply<AuthResponse>(
        R"({"success":true,"needs_verification":true,"email":"ann@tavik.test","message":"Code sent"})");
    EXPECT_EQ(pending.needsVerification, true);
    EXPECT_EQ(pending.email, u"ann@tavik.test"_s);

    const auto complete = reply<AuthResponse>(R"({"success":true,"token":"t0k","user":{"id":5,"email":"a@b.test"}})");
    EXPECT_EQ(complete.token, u"t0k"_s);
    ASSERT_TRUE(complete.user);
    EXPECT_EQ(complete.user->id, 5);
    EXPECT_THROW(reply<AuthResponse>(R"({"success":true,"user":{"id":"5","email":"a@b.test"}})"), json::DecodeError);

    const QJsonObject written = json::encodeObject(pending);
    EXPECT_EQ(written.keys(), (QStringList {u"email"_s, u"message"_s, u"needsVerification"_s, u"success"_s}));
}
