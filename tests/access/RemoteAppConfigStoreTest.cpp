#include "access/RemoteAppConfigStore.h"

#include "CatalogueFixture.h"

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;

namespace {

class RemoteConfiguration : public CatalogueTest {
protected:
    void answer(const QByteArray& body, Duration after = Duration(0))
    {
        appConfigAnswer = HttpBehaviour::answer(200, body, after);
    }
    std::optional<QString> probeHost(const QString& key) const { return group.store.string(key); }

    RemoteAppConfigStore store {api, group};
};

const QByteArray bothOnWithProbe = R"({"success": true,
    "features": {"apple_external_purchase_links_enabled": true, "support_chat_enabled": true},
    "probe": {"whitelisted_host": "white.tavik.test", "neutral_host": "neutral.tavik.test"}})";

TEST_F(RemoteConfiguration, ASwitchIsOnOnlyWhenASuccessfulReplyTurnsItOn)
{
    EXPECT_FALSE(store.hasResolved());
    struct Case {
        const char* what;
        std::optional<QByteArray> body;
        bool external;
        bool chat;
        bool writesProbe;
    };
    for (const auto& [what, body, external, chat, writesProbe] : {
             Case {"both on, with probe", bothOnWithProbe, true, true, true},
             Case {"chat only", R"({"success": true, "features": {"supportChatEnabled": true}})", false, true, false},
             Case {"refused reply", R"({"success": false, "features": {"supportChatEnabled": true,
                 "appleExternalPurchaseLinksEnabled": true}, "probe": {"whitelistedHost": "white.tavik.test",
                 "neutralHost": "neutral.tavik.test"}})",
                 false, false, true},
             Case {"no features", R"({"success": true})", false, false, false},
             Case {"a probe without both hosts", R"({"success": true, "features": {"supportChatEnabled": true},
                 "probe": {"whitelistedHost": "white.tavik.test"}})",
                 false, false, false},
             Case {"server error", std::nullopt, false, false, false},
         }) {
        SCOPED_TRACE(what);
        group.store = MemoryKeyValueStore();
        // Start from both on, so that every case shows what it turns off.
        answer(bothOnWithProbe);
        call(store.refresh());
        group.store = MemoryKeyValueStore();

        if (body)
            answer(*body);
        else
            appConfigAnswer = HttpBehaviour::answer(500);
        call(store.refresh());
        EXPECT_TRUE(store.hasResolved());
        EXPECT_EQ(store.externalPurchaseLinksEnabled(), external);
        EXPECT_EQ(store.supportChatEnabled(), chat);
        EXPECT_EQ(probeHost(RemoteAppConfigStore::kProbeWhitelisted).has_value(), writesProbe);
        EXPECT_EQ(probeHost(RemoteAppConfigStore::kProbeNeutral).has_value(), writesProbe);
    }
    const HttpRequest& sent = lastRequest();
    EXPECT_EQ(sent.url.path(), u"/api/v2/app-config"_s);
    EXPECT_EQ(sent.url.query(), u"platform=catalyst"_s);
}

TEST_F(RemoteConfiguration, OnlyTheLatestRefreshCounts)
{
    answer(bothOnWithProbe, std::chrono::seconds(2));
    auto first = store.refresh();
    answer(R"({"success": true, "features": {"supportChatEnabled": false}})", std::chrono::milliseconds(100));
    auto second = store.refresh();
    call(std::move(second));
    call(std::move(first));
    EXPECT_TRUE(store.hasResolved());
    EXPECT_FALSE(store.supportChatEnabled());
    EXPECT_FALSE(store.externalPurchaseLinksEnabled());
    EXPECT_FALSE(probeHost(RemoteAppConfigStore::kProbeWhitelisted)) << "the stale reply writes no probe hosts";
}

TEST_F(RemoteConfiguration, ObserversHearOnlyOfChanges)
{
    QSignalSpy chat(&store, &RemoteAppConfigStore::supportChatEnabledChanged);
    QSignalSpy external(&store, &RemoteAppConfigStore::externalPurchaseLinksEnabledChanged);
    QSignalSpy resolved(&store, &RemoteAppConfigStore::hasResolvedChanged);
    answer(bothOnWithProbe);
    call(store.refresh());
    call(store.refresh());
    EXPECT_EQ(chat.size(), 1);
    EXPECT_EQ(external.size(), 1);

    appConfigAnswer = HttpBehaviour::fail(URLError::notConnectedToInternet);
    call(store.refresh());
    EXPECT_EQ(chat.size(), 2);
    EXPECT_FALSE(store.supportChatEnabled());
    EXPECT_TRUE(store.hasResolved());
    EXPECT_EQ(resolved.size(), 1);
    EXPECT_EQ(probeHost(RemoteAppConfigStore::kProbeNeutral), u"neutral.tavik.test"_s) << "a failure keeps the hosts";
}

TEST_F(RemoteConfiguration, WithoutTheGroupSuiteTheSwitchesStillApply)
{
    group.suiteAvailable = false;
    answer(bothOnWithProbe);
    call(store.refresh());
    EXPECT_TRUE(store.supportChatEnabled());
    EXPECT_FALSE(group.store.string(RemoteAppConfigStore::kProbeWhitelisted));
}

} // namespace
