// The session's state at start-up and what its persisting fields write.
#include "vpn/SessionState.h"

#include "support/Fakes.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;

namespace {

// Each test gets fresh in-memory preferences and a fresh application group, and both outlive any
// SessionState built over them. A restart is therefore imitated by making a second SessionState on
// the same stores and calling restore() on it. The log is declared last because it is built from
// the group, the clock and the facts.
class SessionStateTest : public ::testing::Test {
protected:
    // Two servers made here differ by id alone. A test that needs another difference changes that
    // field itself.
    Server server(const QString& id)
    {
        Server s;
        s.id = id;
        s.name = u"Amsterdam"_s;
        s.country = u"Netherlands"_s;
        s.countryCode = u"NL"_s;
        s.ipAddress = u"192.88.99.10"_s;
        return s;
    }

    MemoryKeyValueStore preferences;
    FakeAppGroup group;
    VirtualClock clock;
    FakeDeviceFacts facts;
    LogStore log {group, clock, facts};
};

TEST_F(SessionStateTest, FirstStartWritesOnlyAlwaysOn)
{
    SessionState state(preferences, group, log);
    state.restore();
    EXPECT_EQ(state.connectionMode(), VPNConnectionMode::automatic);
    // The default mode lives in memory only, so its key must be absent. Always-on differs: the
    // same restore writes an explicit false for it.
    EXPECT_FALSE(preferences.value(SessionState::kConnectionMode));
    EXPECT_EQ(preferences.boolean(SessionState::kAlwaysOn), false);
    EXPECT_FALSE(state.connectedServer());
    EXPECT_EQ(state.status(), VPNStatus::disconnected);
    EXPECT_EQ(state.activeTransport(), u"XHTTP");
}

TEST_F(SessionStateTest, RestoresOnlyWhatItRecognises)
{
    // Matching is case-sensitive: "TCP" falls back to automatic, while "tcp" further down is
    // taken. The rejected text stays in the store as it was.
    preferences.set(SessionState::kConnectionMode, u"TCP"_s);
    // Text where a boolean belongs counts as no value, so restore replaces it with false.
    preferences.set(SessionState::kAlwaysOn, u"yes"_s);
    // Bytes that are not JSON must leave no server selected and must not stop the rest of the
    // restore.
    preferences.set(SessionState::kSelectedServer, QByteArray("{not json"));
    SessionState state(preferences, group, log);
    state.restore();
    EXPECT_EQ(state.connectionMode(), VPNConnectionMode::automatic);
    EXPECT_EQ(preferences.string(SessionState::kConnectionMode), u"TCP");
    EXPECT_FALSE(state.alwaysOnMode());
    EXPECT_EQ(preferences.boolean(SessionState::kAlwaysOn), false);
    EXPECT_FALSE(state.connectedServer());

    preferences.set(SessionState::kConnectionMode, u"tcp"_s);
    preferences.set(SessionState::kAlwaysOn, true);
    SessionState again(preferences, group, log);
    again.restore();
    EXPECT_EQ(again.connectionMode(), VPNConnectionMode::tcp);
    EXPECT_TRUE(again.alwaysOnMode());
}

TEST_F(SessionStateTest, TheSelectionIsKeptForTheWidgetsAndComesBack)
{
    {
        SessionState state(preferences, group, log);
        state.setConnectedServer(server(u"nl-1"_s));
        EXPECT_TRUE(group.store.data(SessionState::kWidgetSelectedServer));
        // The same server again still rewrites both keys.
        group.store.remove(SessionState::kWidgetSelectedServer);
        state.setConnectedServer(server(u"nl-1"_s));
        EXPECT_TRUE(group.store.data(SessionState::kWidgetSelectedServer));
    }
    // The first state has been destroyed with its scope, so the server can come back only from the
    // stores.
    SessionState restarted(preferences, group, log);
    restarted.restore();
    ASSERT_TRUE(restarted.connectedServer());
    EXPECT_EQ(restarted.connectedServer()->id, u"nl-1");

    // Clearing the selection must remove both copies, or a restart or the widgets would still show
    // the old server.
    restarted.setConnectedServer(std::nullopt);
    EXPECT_FALSE(preferences.value(SessionState::kSelectedServer));
    EXPECT_FALSE(group.store.value(SessionState::kWidgetSelectedServer));
}

TEST_F(SessionStateTest, AWidgetSelectionIsAdoptedOnlyForAnotherServer)
{
    SessionState state(preferences, group, log);
    state.setConnectedServer(server(u"nl-1"_s));
    int changes = 0;
    // Connected after the first selection, so the count covers only what the widget selection
    // causes: nothing for the renamed nl-1, then one for de-1.
    QObject::connect(&state, &SessionState::connectedServerChanged, [&] { ++changes; });

    // The id is the same and only the name differs. The ids decide, so the name stays Amsterdam.
    Server renamed = server(u"nl-1"_s);
    renamed.name = u"Rotterdam"_s;
    group.store.set(SessionState::kWidgetSelectedServer, QJsonDocument(json::encodeObject(renamed)).toJson());
    state.applyWidgetServerSelection();
    EXPECT_EQ(state.connectedServer()->name, u"Amsterdam");

    group.store.set(SessionState::kWidgetSelectedServer, QJsonDocument(json::encodeObject(server(u"de-1"_s))).toJson());
    state.applyWidgetServerSelection();
    EXPECT_EQ(state.connectedServer()->id, u"de-1");
    EXPECT_EQ(changes, 1);
}

TEST_F(SessionStateTest, AProtocolPreferenceIsSavedOnlyWhenItChanges)
{
    SessionState state(preferences, group, log);
    // A marker that tells a real change from a repeat: choosing automatic, which is already in
    // force, leaves it, and choosing hysteria2 clears it.
    state.session().protocolFallbackServerId = u"nl-1"_s;
    int saved = 0;
    QObject::connect(&state, &SessionState::protocolPreferenceSaved, [&] { ++saved; });

    state.setProtocolPreference(ProtocolPreference::automatic);
    EXPECT_EQ(saved, 0);
    EXPECT_TRUE(state.session().protocolFallbackServerId);

    state.setProtocolPreference(ProtocolPreference::hysteria2);
    EXPECT_EQ(saved, 1);
    EXPECT_FALSE(state.session().protocolFallbackServerId);
    EXPECT_EQ(loadProtocolPreference(group.suite()), ProtocolPreference::hysteria2);
}

TEST_F(SessionStateTest, TheWidgetsSeeTheStatus)
{
    SessionState state(preferences, group, log);
    state.setStatus(VPNStatus::connected);
    state.updateWidgetStatus();
    EXPECT_EQ(group.store.string(SessionState::kWidgetStatus), u"connected");
    EXPECT_EQ(group.store.boolean(SessionState::kWidgetConnected), true);
    // The text and the flag are written together: an error reaches the widgets by name, but its
    // flag is false.
    state.setStatus(VPNStatus::error);
    state.updateWidgetStatus();
    EXPECT_EQ(group.store.string(SessionState::kWidgetStatus), u"error");
    EXPECT_EQ(group.store.boolean(SessionState::kWidgetConnected), false);
}

} // namespace
