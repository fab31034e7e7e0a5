// A Hysteria2 server on a machine whose core cannot speak Hysteria2: the tunnel service moves to the same node's
// VLESS link by itself, and the session ends connected through that node.
#include "RealSession.h"
#include "vpn/TunnelController.h"

#include <gtest/gtest.h>

using namespace tavik;
using namespace tavik::e2e;
using namespace Qt::StringLiterals;

TEST(HysteriaFallback, AServerTheCoreCannotSpeakEndsConnectedOverTheNodesVlessLink)
{
    if (!runsAsTheUsers())
        return;

    TunnelServiceProgram service;
    ASSERT_TRUE(service.start());
    Client client;
    client.signIn();
    // The subscription's links, as the window loads them after a sign-in: the node's other links come from there.
    ASSERT_NO_THROW(test::run(client.services().access.fetchSubscriptionLinksInBackground(), {}, 30000));
    ASSERT_FALSE(client.state().bookkeeping().cachedSubscriptionLinks.isEmpty());

    // The node as the server list shows it: under the automatic protocol preference, its Hysteria2 variant.
    std::optional<Server> hysteria;
    for (const Server& shown : client.services().catalogue.servers())
        if (shown.city == u"Warsaw"_s && shown.serverProtocol() == ServerProtocol::hysteria2)
            hysteria = shown;
    ASSERT_TRUE(hysteria);
    const std::optional<Error> failed = client.connect(*hysteria);
    ASSERT_FALSE(failed) << failed->debugText().toStdString();
    // The application named the node's other link beside the Hysteria2 one.
    const QJsonObject provider = client.state().session().tunnelManager->providerConfiguration;
    EXPECT_TRUE(provider.value(u"connection_string"_s).toString().startsWith(u"hysteria2://"_s));
    EXPECT_TRUE(provider.value(u"fallback_connection_string"_s).toString().startsWith(u"vless://"_s));
    ASSERT_TRUE(client.waitFor(VPNStatus::connected));
    ASSERT_TRUE(client.waitForTunnel(TunnelStatus::connected));

    Sites sites;
    EXPECT_EQ(sites.echoedAddress(), u"192.88.99.15"_s);
    // The service stamped its own move, with the link it moved to.
    KeyValueStore* suite = client.services().group.suite();
    ASSERT_TRUE(suite);
    EXPECT_TRUE(waitUntil([&] { return suite->string(TunnelController::kProtocolFallbackLink).has_value(); }));
    const QString movedTo = suite->string(TunnelController::kProtocolFallbackLink).value_or(QString());
    EXPECT_TRUE(movedTo.startsWith(u"vless://"_s));
    EXPECT_TRUE(movedTo.contains(u"@pl-waw.vpn.tavik.test:"_s)) << "the same node";
}
