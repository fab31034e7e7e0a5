// What the service does on its own and tells the application through the suite and notifications: its move from a
// Hysteria2 link that cannot run to the server's other link, blocked UDP, memory samples; and the switches that
// keep the tunnel's routing, its counters and, when they fail, its server.
#include "BuildSettings.h"
#include "FakeProxyCore.h"
#include "FakeRouting.h"
#include "models/LogStore.h"
#include "support/Fakes.h"
#include "support/RunTask.h"
#include "tunnel/TunnelService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tavik;
using namespace tavik::tunnel;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString hysteriaLink = u"hysteria2://secret@h.example.test:8443?sni=h.example.test"_s;
const QString otherLink = u"vless://0d2b5a5c-6c0e-4b8e-9b8e-2f0c6f1c3a11@v.example.test:443?type=tcp"_s;
// 2026-01-01 00:00:00 UTC, where the virtual clock starts.
constexpr double clockStart = 1767225600.0;

// Statuses and notifications are collected in the order they were emitted over the whole test, so
// a test with several parts clears them or looks only at the part it needs.
class ProviderSignals : public testing::Test {
protected:
    void SetUp() override
    {
        QObject::connect(
            &service, &TunnelService::statusChanged, [this](TunnelStatus status) { statuses.append(status); });
        QObject::connect(
            &service, &TunnelService::notificationPosted, [this](const QString& name) { posted.append(name); });
    }

    // Saves and starts but does not stop, so a test that already has a tunnel up stops it first.
    // The fallback link and its address are given together or not at all.
    void startWith(const QString& link, bool withFallback = true)
    {
        QJsonObject provider {{u"connection_string"_s, link}, {u"server_ip"_s, u"192.88.99.7"_s}};
        if (withFallback) {
            provider.insert(u"fallback_connection_string"_s, otherLink);
            provider.insert(u"fallback_server_ip"_s, u"192.88.99.8"_s);
        }
        service.save({{u"providerConfiguration"_s, provider}});
        service.start(u"user"_s);
    }
    void wait(Duration duration)
    {
        clock.advance(duration);
        QCoreApplication::processEvents();
    }
    // The first outbound is the one to the server, and its protocol tells which link is in use.
    // The Hysteria2 link shows up as "hysteria", the other as "vless".
    QJsonObject runningOutbound() const
    {
        return core.started.last().value(u"outbounds"_s).toArray().first().toObject();
    }
    // Runs the message's task to its end and parses the answer, which is JSON text.
    QJsonObject stats()
    {
        return QJsonDocument::fromJson(test::run(service.message(u"getStats"_s, {})).toUtf8()).object();
    }
    // A request with values goes as an object with an action, unlike the plain names used
    // elsewhere. A failed switch comes out of run as a thrown Error, not as an answer.
    QString switchTo(const QString& link)
    {
        const QJsonObject request {
            {u"action"_s, u"switchServer"_s}, {u"connection_string"_s, link}, {u"server_ip"_s, u"192.88.99.9"_s}};
        return test::run(service.message(request, {}));
    }
    std::optional<QVariant> suite(QStringView key) const { return group.store.value(key.toString()); }

    test::MemoryKeyValueStore store;
    test::FakeProxyCore core;
    VirtualClock clock;
    test::FakeRouting routing;
    test::FakeAppGroup group;
    test::FakeDeviceFacts device;
    LogStore log {group, clock, device};
    std::optional<double> headroom = 512.5;
    // The service asks for the headroom through the lambda at each sample, so a test can change
    // the field while the tunnel is up.
    TunnelService service {store, group, core, routing, log, clock, [this] { return headroom; }};
    QList<TunnelStatus> statuses;
    QStringList posted;
};

} // namespace

TEST_F(ProviderSignals, MovesAHysteria2TunnelThatCannotStartToTheServersOtherLink)
{
    enum class Way { unspoken, refused };
    // The two ways a Hysteria2 start can fail: the core says it does not speak it, or it speaks it
    // and the start throws. Both must end on the other link.
    for (const Way way : {Way::unspoken, Way::refused}) {
        SCOPED_TRACE(int(way));
        // Cleared for each pass, so that the number of starts and the notifications below belong
        // to this way alone.
        core.started.clear();
        posted.clear();
        core.unspoken = way == Way::unspoken ? QStringList {u"Hysteria2"_s} : QStringList();
        core.failNextStarts = way == Way::refused ? 1 : 0;
        startWith(hysteriaLink);
        ASSERT_EQ(service.status(), TunnelStatus::connected);
        EXPECT_EQ(runningOutbound().value(u"protocol"_s), u"vless"_s);
        // The other link's own resolved address takes the place of its host name.
        EXPECT_TRUE(json::compact(runningOutbound()).contains("192.88.99.8"));
        EXPECT_TRUE(routing.set);
        EXPECT_EQ(suite(TunnelService::protocolFallbackAtKey)->toDouble(), clockStart);
        EXPECT_EQ(suite(TunnelService::protocolFallbackLinkKey), otherLink);
        EXPECT_EQ(posted, QStringList {settings::protocolFallbackNotification});
        // A core that does not speak Hysteria2 is not even tried with it.
        EXPECT_EQ(core.started.size(), way == Way::unspoken ? 1 : 2);
        service.stop();
    }
    // A core that cannot start says nothing about the network, so UDP is not reported as blocked.
    EXPECT_FALSE(suite(TunnelService::udpBlockedAtKey));
}

TEST_F(ProviderSignals, SaysWhatToDoWhenTheCoreCannotSpeakTheLinkAndThereIsNoOtherLink)
{
    core.unspoken = {u"Hysteria2"_s};
    startWith(hysteriaLink, false);
    EXPECT_EQ(service.status(), TunnelStatus::disconnected);
    ASSERT_TRUE(service.lastDisconnectError());
    EXPECT_EQ(service.lastDisconnectError()->domain(), u"TavikVPN"_s);
    EXPECT_EQ(service.lastDisconnectError()->code(), unsupportedTransport);
    EXPECT_TRUE(service.lastDisconnectError()->description().contains(u"Install Xray"_s));
    // The link is turned down before the core is started, so not even a failed attempt is
    // recorded.
    EXPECT_TRUE(core.started.isEmpty());
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_FALSE(suite(TunnelService::protocolFallbackAtKey));
}

TEST_F(ProviderSignals, MovesWhenTheHysteria2CoreEndsAtOnceButNotLater)
{
    startWith(hysteriaLink);
    ASSERT_EQ(runningOutbound().value(u"protocol"_s), u"hysteria"_s);
    // The 9 s here and the 11 s below lie on either side of the time within which an ending core
    // counts as a failed Hysteria2 start. Moving either wait across that limit would turn the
    // expected result around.
    wait(9s);
    core.crash();
    EXPECT_EQ(service.status(), TunnelStatus::connected);
    EXPECT_EQ(runningOutbound().value(u"protocol"_s), u"vless"_s);
    EXPECT_TRUE(routing.set);
    EXPECT_EQ(suite(TunnelService::protocolFallbackAtKey)->toDouble(), clockStart + 9);
    // Cuts off what came before the first connection. Reasserting stands between the two connected
    // states, where a disconnected would mean the tunnel had gone down.
    EXPECT_EQ(statuses.mid(statuses.indexOf(TunnelStatus::connected)),
        (QList {TunnelStatus::connected, TunnelStatus::reasserting, TunnelStatus::connected}))
        << "the tunnel never went down in between";

    service.stop();
    // Removes the time the first part recorded, so that its absence at the end shows the later
    // crash caused no move.
    group.store.remove(TunnelService::protocolFallbackAtKey.toString());
    startWith(hysteriaLink);
    wait(11s);
    core.crash();
    // On-demand was not switched on in the saved settings, so nothing brings the tunnel back and
    // the crash stays as the last error.
    EXPECT_EQ(service.status(), TunnelStatus::disconnected);
    EXPECT_EQ(service.lastDisconnectError()->code(), coreStopped);
    EXPECT_FALSE(suite(TunnelService::protocolFallbackAtKey));
}

TEST_F(ProviderSignals, TakesAFailedCheckOnHysteria2AsBlockedUdpAndMovesWithoutLeavingTheTunnel)
{
    startWith(hysteriaLink);
    const int startsBefore = int(core.started.size());
    // Longer than the time in which a crash causes a move: a failed check is acted on however long
    // the tunnel has been up.
    wait(30s);
    EXPECT_EQ(test::run(service.message(u"connectivityProbeFailed"_s, {})), QString());
    EXPECT_EQ(service.status(), TunnelStatus::connected);
    EXPECT_EQ(core.started.size(), startsBefore + 1);
    EXPECT_EQ(runningOutbound().value(u"protocol"_s), u"vless"_s);
    EXPECT_TRUE(routing.set);
    EXPECT_FALSE(statuses.mid(1).contains(TunnelStatus::disconnected));
    EXPECT_EQ(suite(TunnelService::udpBlockedAtKey)->toDouble(), clockStart + 30);
    EXPECT_EQ(suite(TunnelService::protocolFallbackAtKey)->toDouble(), clockStart + 30);
    // The move is told first: the application then finds the tunnel off Hysteria2 and suggests nothing more.
    EXPECT_EQ(posted, (QStringList {settings::protocolFallbackNotification, settings::udpBlockedNotification}));

    // On the other link a failed check says nothing about UDP.
    posted.clear();
    test::run(service.message(u"connectivityProbeFailed"_s, {}));
    EXPECT_TRUE(posted.isEmpty());
    // Neither told again nor moved again: the service looks at the link in use, not at the one the
    // tunnel was started with.
    EXPECT_EQ(core.started.size(), startsBefore + 1);

    // Without another link the finding is told all the same.
    service.stop();
    startWith(hysteriaLink, false);
    wait(5s);
    test::run(service.message(u"connectivityProbeFailed"_s, {}));
    EXPECT_EQ(posted, QStringList {settings::udpBlockedNotification});
    // The clock runs on through the stop, so 30 s from the first part and 5 s from this one make
    // 35.
    EXPECT_EQ(suite(TunnelService::udpBlockedAtKey)->toDouble(), clockStart + 35);
}

TEST_F(ProviderSignals, StaysOnHysteria2WhenTheOtherLinkFailsToo)
{
    startWith(hysteriaLink);
    // Set after Hysteria2 is up, so the one failure hits the other link and the return to
    // Hysteria2 succeeds.
    core.failNextStarts = 1;
    test::run(service.message(u"connectivityProbeFailed"_s, {}));
    EXPECT_EQ(service.status(), TunnelStatus::connected);
    EXPECT_EQ(runningOutbound().value(u"protocol"_s), u"hysteria"_s);
    EXPECT_TRUE(routing.set);
    EXPECT_FALSE(suite(TunnelService::protocolFallbackAtKey));
    // UDP is still reported as blocked, but a move that did not last is neither recorded nor
    // announced.
    EXPECT_EQ(posted, QStringList {settings::udpBlockedNotification});

    // Tried once: a second failed check does not start the other link again.
    const qsizetype starts = core.started.size();
    test::run(service.message(u"connectivityProbeFailed"_s, {}));
    EXPECT_EQ(core.started.size(), starts);
}

TEST_F(ProviderSignals, KeepsTheServerWhenASwitchFailsAndCountsOnAcrossSwitches)
{
    startWith(otherLink, false);
    // The fake returns fixed counts for whichever core runs, so the service has to add up the runs
    // itself: 100 from the first and 10 from the second give 110 up, and 200 and 20 give 220 down.
    core.traffic = {100, 200};
    EXPECT_EQ(switchTo(u"trojan://pw@t.example.test:443"_s), u"ok"_s);
    EXPECT_EQ(runningOutbound().value(u"protocol"_s), u"trojan"_s);
    core.traffic = {10, 20};
    EXPECT_EQ(stats(), (QJsonObject {{u"up"_s, 110}, {u"down"_s, 220}})) << "the counts never go back in a tunnel";

    // Only the new server's start fails; the start that goes back to the old one succeeds.
    core.failNextStarts = 1;
    const QJsonObject before = core.started.last();
    EXPECT_THROW(switchTo(otherLink), Error);
    EXPECT_EQ(service.status(), TunnelStatus::connected);
    // The whole configuration is compared, so the service must go back to exactly what ran, not
    // merely to the same protocol.
    EXPECT_EQ(core.started.last(), before) << "the server before the switch runs again";
    EXPECT_TRUE(routing.set && core.running);
    // Going back starts the core a third time, again with 10 and 20, so the totals are 100 + 10 +
    // 10 and 200 + 20 + 20. The failed start adds nothing.
    EXPECT_EQ(stats(), (QJsonObject {{u"up"_s, 120}, {u"down"_s, 240}}));

    // A new tunnel counts from zero.
    service.stop();
    service.start(u"user"_s);
    core.traffic = {5, 6};
    EXPECT_EQ(stats(), (QJsonObject {{u"up"_s, 5}, {u"down"_s, 6}}));
}

TEST_F(ProviderSignals, SamplesTheCoresMemoryHeadroomWhileATunnelIsUp)
{
    // Value and time are read together, since a value that has not changed would not show whether
    // a new sample was taken.
    const auto sample = [this] {
        return std::pair {suite(TunnelService::memoryHeadroomKey), suite(TunnelService::memorySampledAtKey)};
    };
    startWith(otherLink, false);
    // The clock has not moved yet, so the first sample is taken when the tunnel comes up and not
    // one interval later.
    EXPECT_EQ(sample(), (std::pair {std::optional<QVariant>(512.5), std::optional<QVariant>(clockStart)}));
    headroom = 3.25;
    wait(5s);
    EXPECT_EQ(sample(), (std::pair {std::optional<QVariant>(3.25), std::optional<QVariant>(clockStart + 5)}));
    headroom.reset();
    wait(5s);
    // The clock is at 10 s, but with no reading the last sample keeps its time of 5 s.
    EXPECT_EQ(sample().second->toDouble(), clockStart + 5) << "no sample is made up";

    // A reading is available again, so the missing sample can only come from the tunnel being
    // down.
    headroom = 100.0;
    service.stop();
    wait(1min);
    EXPECT_EQ(sample().second->toDouble(), clockStart + 5) << "no samples while no tunnel is up";
}
