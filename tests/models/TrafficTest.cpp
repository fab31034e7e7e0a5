/*
 * Builds small JSON traffic replies from text fragments, decodes them with snake_case keys and
 * checks what lands in the response structs. Counters are read leniently, so a wrong type or a
 * missing member gives zero or no value, while a missing key list, a missing row identity or a
 * text member of the wrong type makes decoding throw. The last test goes the other way and takes
 * the decoded data through encoding and back under camelCase names.
 */
#include "models/Traffic.h"

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

// The comma is added only when members follow, because JSON allows no trailing one. The two fixed
// members are those a row cannot be decoded without.
QByteArray row(const QByteArray& members)
{
    return R"({"key_id":3,"server_name":"Riga")" + (members.isEmpty() ? QByteArray() : "," + members) + "}";
}

// A non-empty totals must end with its own comma, since per_key follows it directly; an empty one
// leaves the totals out.
V2TrafficResponse reply(const QByteArray& rows, const QByteArray& totals = R"("total_bytes":10,)")
{
    return json::decode<V2TrafficResponse>(
        R"({"success":true,"traffic":{)" + totals + R"("per_key":[)" + rows + "]}}", {.snakeCaseKeys = true});
}

} // namespace

TEST(TrafficReply, ReadsCountersAsIntegersOrTruncatedFractionsAndZeroOtherwise)
{
    struct Case {
        const char* value;
        qint64 expected;
    };
    // Fractions are cut towards zero, so -2.5 gives -2 and not -3. 1e300 is beyond the range of
    // qint64 and must give 0.
    for (const auto& [value, expected] : {Case {"1536", 1536}, {"1536.9", 1536}, {"-2.5", -2}, {"0.99", 0},
             {R"("1536")", 0}, {"null", 0}, {"true", 0}, {"1e300", 0}, {"-1e300", 0}}) {
        const auto traffic
            = reply(row("\"upload_bytes\":" + QByteArray(value)), "\"total_mb\":" + QByteArray(value) + ",").traffic;
        EXPECT_EQ(traffic.perKey.first().uploadBytes, expected) << value;
        EXPECT_EQ(traffic.totalMb, expected) << value;
    }
    const auto missing = reply(row({}), {}).traffic;
    EXPECT_EQ(missing.totalBytes, 0);
    EXPECT_EQ(missing.perKey.first().downloadMb, 0);
}

TEST(TrafficReply, ReadsTheDataLimitOrLeavesItAbsent)
{
    struct Case {
        const char* value;
        std::optional<qint64> expected;
    };
    // Unlike a counter, a limit that is null or quoted becomes absent, not 0.
    for (const auto& [value, expected] : {Case {"5000", 5000}, {"12.7", 12}, {"null", {}}, {R"("5000")", {}}})
        EXPECT_EQ(reply(row("\"data_limit\":" + QByteArray(value))).traffic.perKey.first().dataLimit, expected)
            << value;
    EXPECT_EQ(reply(row({})).traffic.perKey.first().dataLimit, std::nullopt);
}

TEST(TrafficReply, FailsWithoutItsRequiredParts)
{
    for (const QByteArray& text : {QByteArray(R"({"success":true,"traffic":{"total_bytes":1}})"),
             QByteArray(R"({"success":true,"traffic":{"per_key":{}}})"),
             QByteArray(R"({"success":true,"traffic":{"per_key":[{"key_id":3}]}})"),
             QByteArray(R"({"success":true,"traffic":{"per_key":[{"server_name":"Riga"}]}})"),
             R"({"success":true,"traffic":{"per_key":[)" + row(R"("status":1)") + "]}}",
             R"({"success":true,"traffic":{"per_key":[)" + row(R"("online_at":12)") + "]}}"})
        EXPECT_THROW(json::decode<V2TrafficResponse>(text, {.snakeCaseKeys = true}), json::DecodeError)
            << text.constData();
}

TEST(TrafficReply, KeepsTheOnlineTimeAsTextAndWritesItsFieldNames)
{
    const auto traffic = reply(row(R"("device_id":"D1","status":"active","online_at":"2024-05-01 10:00",
        "download_bytes":2048.5,"data_limit":100)"))
                             .traffic;
    const V2KeyTraffic& key = traffic.perKey.first();
    EXPECT_EQ(key.onlineAt, u"2024-05-01 10:00"_s);
    EXPECT_EQ(key.downloadBytes, 2048);

    const QJsonObject written = json::encodeObject(key);
    EXPECT_EQ(written.value(u"downloadBytes"_s), QJsonValue(2048));
    EXPECT_EQ(written.value(u"onlineAt"_s), QJsonValue(u"2024-05-01 10:00"_s));
    // Encoding writes camelCase names, so this decode runs without snakeCaseKeys.
    const auto again = json::decode<V2TrafficData>(json::encode(traffic));
    EXPECT_EQ(json::compact(json::encode(again)), json::compact(json::encode(traffic)));
}
