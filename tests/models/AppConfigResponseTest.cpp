/*
 * Checks how the application's configuration reply is decoded and when its two feature switches
 * count as on. Each test sends a literal text through one helper, then either reads the switches
 * and probe hosts or expects json::DecodeError.
 */
#include "models/AppConfigResponse.h"

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

AppConfigResponse reply(const char* text)
{
    return json::decode<AppConfigResponse>(QByteArray(text), {.snakeCaseKeys = true});
}

} // namespace

TEST(AppConfigReply, ReadsTheSwitchesAndTheProbeHosts)
{
    // The two flags differ, so a mix-up between them would show, and the unknown member has to be
    // ignored.
    const auto full = reply(R"({"success":true,"features":{"apple_external_purchase_links_enabled":true,
        "support_chat_enabled":false},"probe":{"whitelisted_host":"allowed.tavik.test","neutral_host":"plain.test"},
        "unknown":1})");
    EXPECT_TRUE(full.externalPurchaseLinksEnabled());
    EXPECT_FALSE(full.supportChatEnabled());
    ASSERT_TRUE(full.probe);
    EXPECT_EQ(full.probe->whitelistedHost, u"allowed.tavik.test"_s);
    EXPECT_EQ(full.probe->neutralHost, u"plain.test"_s);

    // Camel case keys are still read with the snake case option on.
    const auto camel = reply(R"({"success":true,"features":{"supportChatEnabled":true}})");
    EXPECT_TRUE(camel.supportChatEnabled());
    EXPECT_EQ(camel.features->appleExternalPurchaseLinksEnabled, std::nullopt);
}

TEST(AppConfigReply, TurnsTheSwitchesOnOnlyForASuccessWithTheFlagSet)
{
    struct Case {
        const char* text;
        bool purchaseLinks;
        bool supportChat;
    };
    // A switch needs both a successful reply and its own flag: in the third case both flags are
    // true, yet success is false and neither counts. Null features, or a null flag, read as off.
    for (const auto& [text, purchaseLinks, supportChat] :
        {
            Case {R"({"success":true})", false, false},
            {R"({"success":true,"features":null,"probe":null})", false, false},
            {R"({"success":false,"features":{"apple_external_purchase_links_enabled":true,
                 "support_chat_enabled":true}})",
                false, false},
            {R"({"success":true,"features":{"support_chat_enabled":true,"apple_external_purchase_links_enabled":null}})",
                false, true},
        }) {
        const auto config = reply(text);
        EXPECT_EQ(config.externalPurchaseLinksEnabled(), purchaseLinks) << text;
        EXPECT_EQ(config.supportChatEnabled(), supportChat) << text;
    }
}

TEST(AppConfigReply, FailsAsAWholeOnAnIncompleteProbeOrAWrongType)
{
    // The probe may be absent, but one that is present needs both hosts, and null does not stand
    // for a host. Success itself is required and has to be a real boolean.
    for (const char* text : {R"({"success":true,"probe":{"whitelisted_host":"allowed.tavik.test"}})",
             R"({"success":true,"probe":{"whitelisted_host":"a.test","neutral_host":null}})", R"({"features":{}})",
             R"({"success":"true"})", R"({"success":true,"features":{"support_chat_enabled":"yes"}})"})
        EXPECT_THROW(reply(text), json::DecodeError) << text;
}
