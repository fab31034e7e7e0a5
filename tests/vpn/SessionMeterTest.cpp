// The session's clock and counters, and their texts.
#include "base/Localization.h"
#include "support/ConsoleLines.h"
#include "vpn/SessionFixture.h"

#include <QJsonArray>

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;

namespace {

class SessionMeterTest : public SessionTest {
protected:
    void connectTunnel()
    {
        tunnel.saved = TunnelConfiguration {};
        drive(tunnelController.loadOrCreateTunnelManager({}));
        drive(tunnel.start({}, {}));
        pass(std::chrono::seconds(1));
        state.setStatus(VPNStatus::connected);
    }
};

TEST(TunnelStats, OnlyUnsignedIntegersAreAccepted)
{
    using Counts = std::optional<std::pair<quint64, quint64>>;
    struct Case {
        const char* reply;
        Counts counts;
    };
    for (const auto& [reply, counts] : {
             Case {R"({"up":10})", std::pair<quint64, quint64> {10, 0}},
             Case {R"({"up":1,"down":2,"other":3})", std::pair<quint64, quint64> {1, 2}},
             Case {R"({"up":-1,"down":2})", std::nullopt},
             Case {R"({"up":1.5})", std::nullopt},
             Case {R"({"up":"10"})", std::nullopt},
             Case {R"({"up":1,"other":"x"})", std::nullopt},
             Case {R"([1,2])", std::nullopt},
             Case {"", std::nullopt},
         })
        EXPECT_EQ(parseTunnelStats(reply), counts) << reply;
}

TEST_F(SessionMeterTest, TheClockAddsTheCarriedOverCounters)
{
    connectTunnel();
    state.session().startTime = clock.now();
    state.session().baseUpBytes = 1000;
    state.session().baseDownBytes = 2000;
    tunnel.up = 10;
    tunnel.down = 20;
    meter.startConnectionTimer();
    pass(std::chrono::milliseconds(1100));
    EXPECT_EQ(state.bytesUp(), 1010);
    EXPECT_EQ(state.bytesDown(), 2020);
    EXPECT_EQ(state.bytesTransferred(), 3030);
    EXPECT_NEAR(state.connectionTime(), 1, 0.2);

    // Every tenth second the session is saved.
    pass(std::chrono::seconds(9));
    EXPECT_EQ(preferences.integer(SessionState::kBytesUp), 1010);
    EXPECT_TRUE(preferences.date(SessionState::kConnectionStartTime));
}

TEST_F(SessionMeterTest, WithoutAProviderTheCountersAreEstimated)
{
    state.setStatus(VPNStatus::connected);
    state.setConnectionTime(10);
    meter.updateTunnelStats();
    EXPECT_EQ(state.bytesTransferred(), 512'000);
    EXPECT_EQ(state.bytesUp(), 153'600);
    EXPECT_EQ(state.bytesDown(), 358'400);
}

TEST_F(SessionMeterTest, ARunningTunnelFoundAtStartKeepsItsClock)
{
    connectTunnel();
    preferences.set(SessionState::kConnectionStartTime, clock.now().addSecs(-120));
    preferences.set(SessionState::kBytesUp, qint64(300));
    preferences.set(SessionState::kBytesDown, qint64(700));
    state.setStatus(VPNStatus::disconnected);
    meter.restoreConnectionTiming();
    EXPECT_EQ(state.status(), VPNStatus::connected);
    EXPECT_NEAR(state.connectionTime(), 121, 1);
    EXPECT_EQ(state.bytesTransferred(), 1000);
    EXPECT_EQ(state.session().baseUpBytes, 300);

    // Found down: the saved session is forgotten.
    tunnel.drop();
    meter.restoreConnectionTiming();
    EXPECT_FALSE(preferences.value(SessionState::kConnectionStartTime));
    EXPECT_EQ(state.session().baseUpBytes, 0);
}

TEST_F(SessionMeterTest, TheLastRefreshAfterADropAsksOnce)
{
    reply(u"/user/profile"_s,
        QJsonObject {{u"success"_s, true}, {u"user"_s, QJsonObject {{u"id"_s, 1}, {u"email"_s, u"a@tavik.test"_s}}}});
    reply(u"/user/traffic"_s,
        QJsonObject {{u"success"_s, true},
            {u"traffic"_s,
                QJsonObject {{u"total_upload_mb"_s, 2}, {u"total_download_mb"_s, 3}, {u"total_mb"_s, 5},
                    {u"per_key"_s, QJsonArray()}}}});
    meter.restartTrafficRefresh();
    pass(std::chrono::seconds(2));
    EXPECT_EQ(requests(u"/user/traffic"_s), 0);
    pass(std::chrono::seconds(60));
    EXPECT_EQ(requests(u"/user/profile"_s), 1);
    EXPECT_EQ(requests(u"/user/traffic"_s), 1);
    EXPECT_EQ(state.serverTotalMb(), 5);
}

TEST_F(SessionMeterTest, FailedRefreshesAddNothingToTheRequestsOwnLines)
{
    ConsoleLines console;
    meter.restartTrafficRefresh();
    pass(std::chrono::seconds(62));
    EXPECT_EQ(requests(u"/user/profile"_s), 1);
    EXPECT_EQ(requests(u"/user/traffic"_s), 1);
    EXPECT_EQ(console.lines, QStringList(2, u"❌ API GET failed [404]: Not found"_s));
}

TEST_F(SessionMeterTest, TheTextsFollowTheirSteps)
{
    Localization english(Language::english);
    struct Bytes {
        qint64 bytes;
        const char* text;
    };
    for (const auto& [bytes, text] : {Bytes {1023, "1023 B"}, Bytes {1024, "1.00 KB"}, Bytes {1'048'576, "1.00 MB"},
             Bytes {1'073'741'824, "1.00 GB"}}) {
        state.setBytes(bytes, 0);
        EXPECT_EQ(meter.formattedBytes(), QString::fromUtf8(text));
    }
    struct Time {
        double seconds;
        const char* text;
    };
    for (const auto& [seconds, text] :
        {Time {3725, "1h 2m"}, Time {3600, "1h 0m"}, Time {125, "2m 5s"}, Time {60, "1m 0s"}, Time {59.9, "59s"}}) {
        state.setConnectionTime(seconds);
        EXPECT_EQ(meter.formattedConnectionTime(), QString::fromUtf8(text));
    }
    struct Megabytes {
        int megabytes;
        const char* text;
    };
    for (const auto& [megabytes, text] :
        {Megabytes {1023, "1023 MB"}, Megabytes {1024, "1.0 GB"}, Megabytes {1536, "1.5 GB"}})
        EXPECT_EQ(SessionMeter::formattedMegabytes(megabytes), QString::fromUtf8(text));
}

} // namespace
