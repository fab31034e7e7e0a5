// The sandbox itself, and the real tunnel service and core carried through one of its VPN servers. Each test runs
// itself again inside tavik-sandbox, where the network is the sandbox's and nothing else.
#include "BuildSettings.h"
#include "InSandbox.h"
#include "models/LogStore.h"
#include "platform/linux/QtHttpClient.h"
#include "platform/linux/SecretServiceKeychain.h"
#include "sandbox/world/VlessNodes.h"
#include "support/Fakes.h"
#include "support/RunTask.h"
#include "tunnel/CoreProcess.h"
#include "tunnel/NftablesRouting.h"
#include "tunnel/TunnelErrors.h"
#include "tunnel/TunnelService.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkDatagram>
#include <QProcess>
#include <QUdpSocket>
#include <QUrl>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace tavik;
using namespace tavik::tunnel;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using e2e::clientAddress;
using e2e::inSandbox;
using e2e::runInSandbox;
using e2e::seededPassword;
using e2e::waitUntil;
using Sandbox = e2e::Sites;

// Asks the sandbox's resolver on port 53 for the name's A record, the way a stub resolver does.
std::optional<QString> lookUp(const QString& name)
{
    // The twelve bytes of a DNS header: the identifier beef, flags that ask for recursion, one
    // question, and no records in the other three sections.
    QByteArray query = QByteArray::fromHex("beef01000001000000000000");
    // Each label goes out behind a byte with its length, so api.tavik.test becomes 3 api 5 tavik 4
    // test. The name must come without a dot at its end: the empty label after it would write the
    // zero byte that closes the name too early.
    for (const QString& label : name.split(u'.'))
        query += char(label.size()) + label.toLatin1();
    // The zero that closes the name, then type A and class IN. For api.tavik.test the query is 12
    // + 15 + 5 = 32 bytes.
    query += QByteArray::fromHex("0000010001");
    QUdpSocket socket;
    socket.writeDatagram(query, QHostAddress(u"192.88.99.53"_s), 53);
    // Silence gives the same empty result as an error from the resolver, so a caller can't tell
    // the two apart.
    if (!waitUntil([&] { return socket.hasPendingDatagrams(); }, 10000))
        return std::nullopt;
    // A reply repeats the header and the question before its record, and an A record takes at
    // least 16 bytes: 2 for a compressed name, 2 type, 2 class, 4 lifetime, 2 length and 4
    // address. For api.tavik.test that makes 48. The size is checked first because the bytes read
    // after it, the response code in byte 3 and the low byte of the answer count in byte 7, would
    // otherwise lie out of range.
    const QByteArray reply = socket.receiveDatagram().data();
    // The same identifier, an answer with no error, and one record: the address is its last four bytes.
    if (reply.size() < query.size() + 16 || !reply.startsWith("\xbe\xef") || (reply[3] & 0x0F) != 0 || reply[7] != 1)
        return std::nullopt;
    // The address travels in network byte order, while QHostAddress takes its number in the
    // host's.
    return QHostAddress(qFromBigEndian<quint32>(reply.constData() + reply.size() - 4)).toString();
}

// The demo account's token from the stand-in's sign-in, empty when it gives none.
QByteArray signInAsDemo(Sandbox& sandbox, const QString& api)
{
    const QString password = seededPassword(u"demo@tavik.test"_s);
    if (password.isEmpty())
        return {};
    // A reply without a token runs through the chain as an undefined value and ends as an empty
    // string, which the tests check before they go on.
    return sandbox.json(api + u"/auth/login"_s, "POST", {{u"email"_s, u"demo@tavik.test"_s}, {u"password"_s, password}})
        .value(u"token"_s)
        .toString()
        .toLatin1();
}

} // namespace

TEST(Sandbox, HasItsResolversServiceEchoSiteProbesAndKeyring)
{
    if (!inSandbox())
        return runInSandbox();

    EXPECT_EQ(lookUp(u"api.tavik.test"_s), u"192.88.99.2"_s);
    // The name is sent in capitals as written, so the resolver has to match names without regard
    // to case.
    EXPECT_EQ(lookUp(u"SE-STO.vpn.tavik.test"_s), u"192.88.99.14"_s);
    EXPECT_EQ(lookUp(u"nowhere.tavik.test"_s), std::nullopt);
    // The same resolver by way of the system's own lookup. A failed lookup leaves the list empty,
    // and value(0) then gives a null address that fails the comparison instead of reading past the
    // end.
    EXPECT_EQ(QHostInfo::fromName(u"echo.tavik.test"_s).addresses().value(0).toString(), u"192.88.99.60"_s);

    Sandbox sandbox;
    const QJsonObject countries = sandbox.json(u"https://api.tavik.test/api/v2/servers/countries"_s);
    EXPECT_FALSE(countries.value(u"countries"_s).toArray().isEmpty());
    EXPECT_EQ(sandbox.echoedAddress(), clientAddress);

    // Both resolvers are asked over HTTPS by address, so neither needs a name looked up first.
    // Status 0 means success in DNS, hence the -1 for a reply that lacks the field.
    for (const QString& resolver : {u"https://192.88.99.53/dns-query"_s, u"https://192.88.99.54/resolve"_s}) {
        const QJsonObject answer = sandbox.json(resolver + u"?name=echo.tavik.test&type=A"_s);
        EXPECT_EQ(answer.value(u"Status"_s).toInt(-1), 0) << resolver.toStdString();
        EXPECT_EQ(answer.value(u"Answer"_s).toArray().at(0).toObject().value(u"data"_s), u"192.88.99.60"_s);
    }
    struct Probe {
        QString url;
        int status;
    };
    for (const auto& [url, status] : {Probe {u"https://probe1.tavik.test/generate_204"_s, 204},
             Probe {u"https://probe2.tavik.test/generate_204"_s, 204},
             Probe {u"https://probe3.tavik.test/library/test/success.html"_s, 200},
             Probe {u"https://probe4.tavik.test/cdn-cgi/trace"_s, 200}})
        EXPECT_EQ(sandbox.send(url).status, status) << url.toStdString();
    // The trace page repeats the address it was asked from, which with no tunnel up is the
    // client's own.
    EXPECT_TRUE(
        sandbox.send(u"https://probe4.tavik.test/cdn-cgi/trace"_s).body.contains("ip=" + clientAddress.toLatin1()));

    SecretServiceKeychain keychain;
    ASSERT_EQ(keychain.add(u"e2e"_s, "kept"), Keychain::Status::ok);
    EXPECT_EQ(keychain.read(u"e2e"_s).data, "kept");
}

TEST(Sandbox, TheEchoSiteSeesTheVpnServerWhileTheTunnelIsUpAndTheClientAfter)
{
    if (!inSandbox())
        return runInSandbox();

    Sandbox sandbox;
    const QString api = u"https://api.tavik.test/api/v2"_s;
    const QByteArray token = signInAsDemo(sandbox, api);
    ASSERT_FALSE(token.isEmpty());
    const QJsonArray servers
        = sandbox.json(api + u"/servers/available"_s, "GET", {}, token).value(u"servers"_s).toArray();

    const std::optional<CoreProcess::Program> program = CoreProcess::installed();
    ASSERT_TRUE(program);
    constexpr std::uint32_t coreMark = 0x7456;
    test::MemoryKeyValueStore store;
    CoreProcess core(*program, sandbox.clock, coreMark);
    NftablesRouting routing(sandbox.clock);
    test::FakeAppGroup group;
    test::FakeDeviceFacts device;
    LogStore log(group, sandbox.clock, device);
    // The service is declared last and so destroyed first, while the store, core, routing and log
    // it was given still exist. It serves both passes below, so each pass has to leave it
    // disconnected.
    TunnelService service(store, group, core, routing, log, sandbox.clock);

    // One node over each transport that the sandbox's servers carry.
    QStringList nodesSeen;
    for (const QString& transport : {u"tcp"_s, u"ws"_s}) {
        SCOPED_TRACE(transport.toStdString());
        // The last match wins, since the loop doesn't stop at the first. A host used by an earlier
        // pass is refused: if tcp took one node, ws has to find its server on another.
        QJsonObject chosen;
        for (const auto& value : servers)
            if (value.toObject().value(u"transport"_s) == transport
                && !nodesSeen.contains(value.toObject().value(u"ip_address"_s).toString()))
                chosen = value.toObject();
        ASSERT_FALSE(chosen.isEmpty());
        const QString host = chosen.value(u"ip_address"_s).toString();
        nodesSeen.append(host);
        const QString link = sandbox
                                 .json(api + u"/user/generate-key"_s, "POST",
                                     {{u"server_id"_s, QString::number(chosen.value(u"id"_s).toInteger())},
                                         {u"device_id"_s, u"e2e-"_s + transport}},
                                     token)
                                 .value(u"config"_s)
                                 .toObject()
                                 .value(u"connection_string"_s)
                                 .toString();
        // A refused key request leaves the link empty and shows up here, before the tunnel is
        // involved.
        ASSERT_TRUE(link.startsWith(u"vless://"_s)) << link.toStdString();
        // The application resolves the server itself; the core is handed the address.
        const QString serverAddress = QHostInfo::fromName(host).addresses().value(0).toString();
        ASSERT_FALSE(serverAddress.isEmpty());

        // The configuration is saved before the start, which is told only who asked for it. The
        // address in it was looked up while no tunnel was up.
        service.save({{u"providerConfiguration"_s,
            QJsonObject {{u"connection_string"_s, link}, {u"server_ip"_s, serverAddress}}}});
        service.start(u"user"_s);
        // Waiting for the end of connecting, not for connected, lets a failed start through at
        // once, so that the next check can print its error. It relies on the status having left
        // disconnected by the time start returns.
        ASSERT_TRUE(waitUntil([&] { return service.status() != TunnelStatus::connecting; }));
        ASSERT_EQ(service.status(), TunnelStatus::connected)
            << (service.lastDisconnectError() ? service.lastDisconnectError()->debugText().toStdString() : "");
        EXPECT_EQ(sandbox.echoedAddress(), serverAddress);
        // The counters are read after the echo request, whose reply has by then come down through
        // the tunnel. A missing field reads as 0 and fails the check.
        const QJsonObject stats
            = QJsonDocument::fromJson(test::run(service.message(u"getStats"_s, {}), {}, 20000).toUtf8()).object();
        EXPECT_GT(stats.value(u"down"_s).toInteger(), 0);

        service.stop();
        // The stop finishes later than the call, and both the echo check and the next pass need
        // the tunnel down.
        ASSERT_TRUE(waitUntil([&] { return service.status() == TunnelStatus::disconnected; }));
        EXPECT_EQ(sandbox.echoedAddress(), clientAddress);
    }
    EXPECT_EQ(nodesSeen.size(), 2);
}

// The sandbox's trojan server, the proxy core serving trojan over TLS with a certificate of the sandbox's authority,
// carries the client's trojan link whether or not the link names its security, and checks the password: a link with
// another one gets no answer, which the tunnel service reports as a server that does not answer.
TEST(Sandbox, TheTrojanServerCarriesATrojanLinkWithAndWithoutItsSecurityNamed)
{
    if (!inSandbox())
        return runInSandbox();
    Sandbox sandbox;
    const QString api = u"https://api.tavik.test/api/v2"_s;
    const QByteArray token = signInAsDemo(sandbox, api);
    ASSERT_FALSE(token.isEmpty());
    // The window's first server is on the node that serves trojan; its access key is the trojan password.
    const QJsonObject first = sandbox.json(api + u"/servers/available"_s, "GET", {}, token)
                                  .value(u"servers"_s)
                                  .toArray()
                                  .first()
                                  .toObject();
    const QString host = first.value(u"ip_address"_s).toString();
    const QString vless = sandbox
                              .json(api + u"/user/generate-key"_s, "POST",
                                  {{u"server_id"_s, QString::number(first.value(u"id"_s).toInteger())},
                                      {u"device_id"_s, u"e2e-trojan"_s}},
                                  token)
                              .value(u"config"_s)
                              .toObject()
                              .value(u"connection_string"_s)
                              .toString();
    const QString key = QUrl(vless).userName();
    ASSERT_FALSE(key.isEmpty()) << vless.toStdString();
    const QString serverAddress = QHostInfo::fromName(host).addresses().value(0).toString();
    ASSERT_FALSE(serverAddress.isEmpty());

    const std::optional<CoreProcess::Program> program = CoreProcess::installed();
    ASSERT_TRUE(program);
    constexpr std::uint32_t coreMark = 0x7456;
    test::MemoryKeyValueStore store;
    // Here the core is also given the probe origins, which the test above does not pass.
    CoreProcess core(*program, sandbox.clock, coreMark, settings::probeOrigins);
    NftablesRouting routing(sandbox.clock);
    test::FakeAppGroup group;
    test::FakeDeviceFacts device;
    LogStore log(group, sandbox.clock, device);
    TunnelService service(store, group, core, routing, log, sandbox.clock);

    const QString server = u"%1:%2"_s.arg(host).arg(tavik::sandbox::trojanPort);
    struct Case {
        QString link;
        bool carries;
    };
    // The first link has no query at all, the second names TLS and the server's name, and the
    // third differs from the first only in its password. All three go to the same host and port,
    // so a refusal of the third comes down to the password.
    for (const auto& [link, carries] : {Case {u"trojan://%1@%2#Frankfurt"_s.arg(key, server), true},
             Case {u"trojan://%1@%2?security=tls&sni=%3#Frankfurt"_s.arg(key, server, host), true},
             Case {u"trojan://not-a-key@%1#Frankfurt"_s.arg(server), false}}) {
        SCOPED_TRACE(link.toStdString());
        service.save({{u"providerConfiguration"_s,
            QJsonObject {{u"connection_string"_s, link}, {u"server_ip"_s, serverAddress}}}});
        service.start(u"user"_s);
        ASSERT_TRUE(waitUntil([&] { return service.status() != TunnelStatus::connecting; }));
        // The refused link has to end disconnected with its error on record. It leaves nothing to
        // stop, so the case skips the rest of the loop.
        if (!carries) {
            EXPECT_EQ(service.status(), TunnelStatus::disconnected);
            ASSERT_TRUE(service.lastDisconnectError());
            EXPECT_EQ(service.lastDisconnectError()->code(), serverUnreachable);
            continue;
        }
        ASSERT_EQ(service.status(), TunnelStatus::connected)
            << (service.lastDisconnectError() ? service.lastDisconnectError()->debugText().toStdString() : "");
        EXPECT_EQ(sandbox.echoedAddress(), serverAddress);
        service.stop();
        ASSERT_TRUE(waitUntil([&] { return service.status() == TunnelStatus::disconnected; }));
    }
}
