/*
 * Checks how reply texts become typed records and how passkeys are stored and read back. The reply
 * helper decodes with snake-case keys converted and dates read by decodeAPIDate, while the stored
 * form is decoded with neither option. An absent or null optional field reads as nullopt, but a
 * missing required field or a value of the wrong type throws DecodeError for the whole reply.
 */
#include "api/ReplyRecords.h"

#include "api/APIDate.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

template <typename Reply> Reply reply(const QByteArray& text)
{
    return json::decode<Reply>(text, {.snakeCaseKeys = true, .dates = decodeAPIDate});
}

} // namespace

TEST(ReplyRecords, ReadStrictlyAndFailAsAWhole)
{
    // Here passkeys and telegram are numbers while the other methods are booleans, and success may
    // be absent.
    const auto methods
        = reply<SignInMethodsResponse>(R"({"methods":{"password":true,"google":false,"apple":true,"passkeys":2,
            "telegram":0}})");
    EXPECT_EQ(methods.success, std::nullopt);
    ASSERT_TRUE(methods.methods);
    EXPECT_EQ(methods.methods->passkeys, 2);

    EXPECT_EQ(
        reply<TelegramCodeResponse>(R"({"success":true,"bot_username":"tavik_bot"})").botUsername, u"tavik_bot"_s);
    // Conversion leaves a key that is already camel-case as it is, so both spellings fill the
    // field.
    EXPECT_EQ(reply<TelegramCodeResponse>(R"({"success":true,"botUsername":"tavik_bot"})").botUsername, u"tavik_bot"_s);
    EXPECT_EQ(reply<PasskeyListResponse>(R"({"success":true,"passkeys":null})").passkeys, std::nullopt);

    // The first text lacks telegram, the second has the number 1 where a boolean belongs; numbers
    // are not converted.
    for (const QByteArray& text : {
             QByteArray(R"({"methods":{"password":true,"google":false,"apple":true,"passkeys":2}})"),
             QByteArray(R"({"success":true,"methods":{"password":1,"google":false,"apple":true,"passkeys":2,
                 "telegram":0}})"),
         })
        EXPECT_THROW(reply<SignInMethodsResponse>(text), json::DecodeError) << text.constData();
    // A wrong type fails the list even in an optional field of a single entry: backed_up may be
    // missing, but it may not be 1.
    EXPECT_THROW(reply<PasskeyListResponse>(R"({"success":true,"passkeys":[{"id":1,"name":"Mac","backed_up":1}]})"),
        json::DecodeError);
    EXPECT_THROW(
        reply<PasskeyListResponse>(R"({"success":true,"passkeys":[{"id":"1","name":"Mac"}]})"), json::DecodeError);
    EXPECT_THROW(reply<VersionCheckResponse>(R"({"success":true,"update_required":false,"update_available":true,
        "build":"87"})"),
        json::DecodeError);
    EXPECT_THROW(reply<PasskeyOptions>(R"({"timeout":60000})"), json::DecodeError);
}

TEST(ReplyRecords, APasskeyKeepsItsOwnKeysInRepliesAndWhenStored)
{
    const auto list = reply<PasskeyListResponse>(R"({"success":true,"passkeys":[
        {"id":1,"name":"Mac","device_type":"multiDevice","backed_up":true,"created_at":"2026-01-02",
         "last_used_at":"2026-03-04"},
        {"id":2,"name":"Key","deviceType":"singleDevice"}]})");
    ASSERT_TRUE(list.passkeys);
    ASSERT_EQ(list.passkeys->size(), 2);
    const PasskeyItem& full = list.passkeys->at(0);
    EXPECT_EQ(full.deviceType, u"multiDevice"_s);
    EXPECT_EQ(full.backedUp, true);
    EXPECT_EQ(full.createdAt, u"2026-01-02"_s);
    EXPECT_EQ(full.lastUsedAt, u"2026-03-04"_s);
    EXPECT_EQ(list.passkeys->at(1).deviceType, std::nullopt) << "a camel-case key is not the passkey's own";

    const QJsonValue stored = json::encode(*list.passkeys);
    EXPECT_EQ(stored.toArray().at(0).toObject().keys(),
        (QStringList {u"backed_up"_s, u"created_at"_s, u"device_type"_s, u"id"_s, u"last_used_at"_s, u"name"_s}));
    // Fields without a value are left out, not written as null, so the second passkey keeps two
    // keys.
    EXPECT_EQ(stored.toArray().at(1).toObject().keys(), (QStringList {u"id"_s, u"name"_s}));
    // Decoded without key conversion, so this works only because the passkey itself names its
    // snake-case keys.
    const auto readBack = json::decode<QList<PasskeyItem>>(json::compact(stored));
    EXPECT_EQ(readBack, *list.passkeys);
}
