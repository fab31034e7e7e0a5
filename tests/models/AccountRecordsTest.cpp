/*
 * Checks how the account's records are read from JSON and written back: which fields must be
 * there, which may be absent, and which kinds of value a field refuses. The tests pass literal
 * texts to json::decode, with camel case keys as they stand or snake case keys under the
 * snakeCaseKeys option, and compare the fields that come out. A refused text has to throw
 * json::DecodeError for the record as a whole. One test skips JSON and fills a User by hand to
 * check what follows from its subscription fields.
 */
#include "models/User.h"
#include "models/UserStats.h"
#include "models/VPNConfig.h"
#include "models/VPNSession.h"

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

// Gives a User text with a valid id and email, so that a case spells out just the members it is
// about. Pass them without a leading comma: it is added here, and left out for an empty argument,
// where a trailing comma would break the JSON.
QByteArray userWith(const QByteArray& members)
{
    return R"({"id":5,"email":"ann@tavik.test")" + (members.isEmpty() ? QByteArray() : "," + members) + "}";
}

} // namespace

TEST(UserRecord, ReadsTheServiceFormWithDatesAndWritesItBack)
{
    const auto user = json::decode<User>(QByteArray(R"json({"id":5,"email":"ann@tavik.test","name":"Ann",
        "telegram_username":"ann_t","subscription_status":"active","subscription_expires_at":"2025-03-01T10:00:00Z",
        "data_used_mb":1536,"data_limit_mb":"10240","created_at":"2024-01-02T03:04:05.678Z","has_password":true})json"),
        {.snakeCaseKeys = true});
    EXPECT_EQ(user.id, 5);
    EXPECT_EQ(user.telegramUsername, u"ann_t"_s);
    EXPECT_EQ(user.subscriptionExpiresAt, QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC));
    // The limit arrived as the text "10240", the used amount as a number; both kinds are accepted
    // for these two fields.
    EXPECT_EQ(user.dataLimitMb, 10240);
    EXPECT_EQ(user.createdAt, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 678), Qt::UTC));
    EXPECT_EQ(user.hasPassword, true);

    // The second decode takes no key option, because encode writes camel case keys even for a
    // record read from snake case.
    const auto again = json::decode<User>(json::encode(user));
    EXPECT_EQ(json::compact(json::encode(again)), json::compact(json::encode(user)));
    EXPECT_TRUE(json::encodeObject(user).contains(u"telegramUsername"_s));
    // Declaration order, which differs from the order of reading.
    EXPECT_EQ(json::write(user),
        R"({"id":5,"email":"ann@tavik.test","name":"Ann","telegramUsername":"ann_t","subscriptionStatus":"active",)"
        R"("subscriptionExpiresAt":"2025-03-01T10:00:00.000Z","dataUsedMb":1536,"dataLimitMb":10240,)"
        R"("createdAt":"2024-01-02T03:04:05.678Z","hasPassword":true})");
}

TEST(UserRecord, FailsOnAStrictFieldOfTheWrongKind)
{
    // The same id and email decode here, so each refusal below comes from what its text changes:
    // an id as text or with a fraction, a missing email, or an optional field of the wrong kind.
    // Optional excuses absence, not a bad value.
    EXPECT_EQ(json::decode<User>(userWith({})).id, 5);
    for (const char* text : {R"({"id":"5","email":"ann@tavik.test"})", R"({"id":5.5,"email":"ann@tavik.test"})",
             R"({"id":5})", R"({"id":5,"email":"ann@tavik.test","hasPassword":"true"})",
             R"({"id":5,"email":"ann@tavik.test","name":7})",
             R"({"id":5,"email":"ann@tavik.test","createdAt":"yesterday"})"})
        EXPECT_THROW(json::decode<User>(QByteArray(text)), json::DecodeError) << text;
}

TEST(UserRecord, LeavesEveryOptionalAbsentWhenMissing)
{
    // Two members are null and the others are left out; both ways have to read as nullopt.
    const auto user = json::decode<User>(userWith(R"("name":null,"createdAt":null)"));
    EXPECT_EQ(user.name, std::nullopt);
    EXPECT_EQ(user.telegramUsername, std::nullopt);
    EXPECT_EQ(user.subscriptionStatus, std::nullopt);
    EXPECT_EQ(user.subscriptionExpiresAt, std::nullopt);
    EXPECT_EQ(user.createdAt, std::nullopt);
    EXPECT_EQ(user.hasPassword, std::nullopt);
    EXPECT_EQ(user.dataUsedMb, std::nullopt);
}

TEST(UserRecord, ReadsDataMeasuresLenientlyAndNeverFailsOnThem)
{
    // An empty expected value means that the field reads as absent while the record still decodes.
    struct Case {
        const char* value;
        std::optional<qint64> expected;
    };
    // Numbers round half away from zero, so 2.5 gives 3 and -0.5 gives -1. A text has to be a
    // whole number: "1.5" is dropped, not rounded. 1e300 does not fit in qint64 and is dropped
    // too.
    for (const auto& [value, expected] : {Case {"1536", 1536}, {"1535.5", 1536}, {"2.5", 3}, {"-2.5", -3}, {"-0.5", -1},
             {R"("2048")", 2048}, {R"("-12")", -12}, {R"("2 GB")", {}}, {R"("1.5")", {}}, {"null", {}}, {"true", {}},
             {"[]", {}}, {"1e300", {}}}) {
        for (const char* key : {"dataUsedMb", "dataLimitMb"}) {
            // The value is pasted in raw, which is why the cases for texts carry their own quotes.
            const auto user = json::decode<User>(userWith('"' + QByteArray(key) + "\":" + value));
            EXPECT_EQ(std::string(key) == "dataUsedMb" ? user.dataUsedMb : user.dataLimitMb, expected)
                << key << " " << value;
        }
    }
}

TEST(UserRecord, HasNoSubscriptionOnlyWithoutExpiryAndWithANoneStatus)
{
    const QDateTime expiry(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    struct Case {
        std::optional<QString> status;
        std::optional<QDateTime> expiresAt;
        bool expected;
    };
    // A present expiry gives false even for "expired". Without one, an absent status, "none" and
    // "expired" give true; the comparison is exact, so "Expired" does not count.
    for (const auto& [status, expiresAt, expected] :
        {Case {u"expired"_s, {}, true}, {u"expired"_s, expiry, false}, {{}, {}, true}, {{}, expiry, false},
            {u"none"_s, {}, true}, {u"Expired"_s, {}, false}, {u"trial"_s, {}, false}, {u"active"_s, {}, false}}) {
        User user;
        user.subscriptionStatus = status;
        user.subscriptionExpiresAt = expiresAt;
        EXPECT_EQ(user.hasNoSubscription(), expected) << status.value_or(u"(none)"_s).toStdString();
    }
}

TEST(VPNConfigRecord, NeedsOnlyTheUuid)
{
    EXPECT_THROW(json::decode<VPNConfig>(QByteArray(R"({"keyId":3})")), json::DecodeError);
    const auto config = json::decode<VPNConfig>(QByteArray(R"({"uuid":"9b1f"})"));
    EXPECT_EQ(config.uuid, u"9b1f"_s);
    EXPECT_EQ(config.keyId, std::nullopt);
    EXPECT_EQ(config.links, std::nullopt);
    EXPECT_EQ(config.expiresAt, std::nullopt);
    // Absent optionals are left out of the written object, not written as null.
    EXPECT_EQ(json::encodeObject(config).keys(), QStringList {u"uuid"_s});

    const auto full = json::decode<VPNConfig>(QByteArray(R"json({"key_id":3,"server_id":12,"uuid":"9b1f",
        "connection_string_grpc":"vless://g","links":["vless://a","trojan://b"],"expires_at":"2025-05-05T00:00:00Z"})json"),
        {.snakeCaseKeys = true});
    EXPECT_EQ(full.serverId, 12);
    EXPECT_EQ(full.connectionStringGrpc, u"vless://g"_s);
    EXPECT_EQ(full.links, (QStringList {u"vless://a"_s, u"trojan://b"_s}));
    // Unlike the data measures of a User, a key id given as text is refused, although the field is
    // optional.
    EXPECT_THROW(json::decode<VPNConfig>(QByteArray(R"({"uuid":"9b1f","keyId":"3"})")), json::DecodeError);
}

TEST(VPNSessionRecord, TakesAnyNumberForMegabytesButAnIntegerForCounts)
{
    const auto session = json::decode<VPNSession>(
        QByteArray(R"({"id":8,"dataUploadedMb":12,"dataDownloadedMb":30.25,"durationSeconds":600})"));
    EXPECT_EQ(session.dataUploadedMb, 12.0);
    EXPECT_EQ(session.dataDownloadedMb, 30.25);
    EXPECT_EQ(session.dataTotalMb, std::nullopt);
    EXPECT_THROW(json::decode<VPNSession>(QByteArray(R"({"id":8,"durationSeconds":60.5})")), json::DecodeError);
    EXPECT_THROW(json::decode<VPNSession>(QByteArray(R"({"keyId":8})")), json::DecodeError);
}

TEST(UserStatsRecord, FailsAsAWholeWhenOneRowFails)
{
    // The object is left open on purpose: each case appends a comma, its rows and the closing
    // brace.
    const QByteArray head = R"({"period":"week","totalDataMb":900,"sessionsCount":4)";
    const auto stats
        = json::decode<UserStats>(head + R"(,"dataByServer":[{"serverName":"Riga","dataMb":9,"sessions":1}]})");
    EXPECT_EQ(stats.dataByDay, std::nullopt);
    ASSERT_TRUE(stats.dataByServer);
    EXPECT_EQ(stats.dataByServer->first().serverName, u"Riga"_s);

    // In the first text the first day is complete and the second lacks its sessions; the good row
    // does not save the reply. The last text gives a server's row a date where its name belongs.
    for (const QByteArray& rows : {R"(,"dataByDay":[{"date":"2024-05-01","dataMb":9,"sessions":1},
                                       {"date":"2024-05-02","dataMb":3}]})",
             R"(,"dataByDay":[{"date":"2024-05-01","dataMb":"9","sessions":1}]})",
             R"(,"dataByServer":[{"date":"2024-05-01","dataMb":9,"sessions":1}]})"})
        EXPECT_THROW(json::decode<UserStats>(head + rows), json::DecodeError) << rows.constData();
    EXPECT_THROW(json::decode<UserStats>(QByteArray(R"({"period":"week","totalDataMb":900.5,"sessionsCount":4})")),
        json::DecodeError);
}
