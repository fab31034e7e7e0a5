// The routing rules, and the whole tunnel carried for real inside a private user and network namespace: the test
// program runs itself again in one, where it may set rules that reach no other network.
#include "models/LogStore.h"
#include "support/Fakes.h"
#include "support/RunTask.h"
#include "tunnel/CoreProcess.h"
#include "tunnel/NftablesRouting.h"
#include "tunnel/TunnelErrors.h"
#include "tunnel/TunnelService.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/ip.h>
#include <netinet/tcp.h>
#include <netinet/udp.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tavik;
using namespace tavik::tunnel;
using namespace Qt::StringLiterals;

namespace {

const QString insideNamespace = u"TAVIK_TUNNEL_TEST_IN_NAMESPACE"_s;

int run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(systemProgram(program), arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (output != nullptr)
        *output = process.readAll();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Runs one test of this program again in private user and network namespaces, as root in them or as no one;
// its exit status tells whether it passed.
void runInNamespace(const QString& test, bool asRoot)
{
    QStringList isolated {u"--user"_s, u"--net"_s, u"--"_s};
    if (asRoot)
        isolated.prepend(u"--map-root-user"_s);
    if (run(u"unshare"_s, isolated + QStringList {u"true"_s}) != 0)
        FAIL() << "unprivileged user and network namespaces are not available here";
    qputenv(insideNamespace.toLatin1().constData(), "1");
    QByteArray output;
    const int status = run(u"unshare"_s,
        isolated + QStringList {QCoreApplication::applicationFilePath(), u"--gtest_filter=Routing."_s + test}, &output);
    qunsetenv(insideNamespace.toLatin1().constData());
    EXPECT_EQ(status, 0) << output.toStdString();
}

bool waitUntil(const std::function<bool()>& condition, int milliseconds = 20000)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// Services on loopback that send back what they get, over TCP and UDP. The server core takes every connection to
// them, whatever address the application asked for.
class Echo {
public:
    Echo()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* peer = m_server.nextPendingConnection())
                QObject::connect(peer, &QTcpSocket::readyRead, peer, [peer] { peer->write(peer->readAll()); });
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
};

class DatagramEcho {
public:
    DatagramEcho()
    {
        m_socket.bind(QHostAddress::LocalHost, 0);
        QObject::connect(&m_socket, &QUdpSocket::readyRead, &m_socket, [this] {
            while (m_socket.hasPendingDatagrams()) {
                const QNetworkDatagram datagram = m_socket.receiveDatagram();
                m_socket.writeDatagram(datagram.makeReply(datagram.data()));
            }
        });
    }
    quint16 port() const { return m_socket.localPort(); }

private:
    QUdpSocket m_socket;
};

// An address with no host behind it: only the tunnel can answer for it.
const QString farAddress = u"192.88.99.50"_s;
constexpr quint16 farPort = 5000;

const QString userId = u"0d2b5a5c-6c0e-4b8e-9b8e-2f0c6f1c3a11"_s;
constexpr std::uint32_t coreMark = 0x7456;

QJsonObject vlessServer(quint16 port, quint16 streams, quint16 datagrams)
{
    const QJsonObject inbound {{u"listen"_s, u"127.0.0.1"_s}, {u"port"_s, port}, {u"protocol"_s, u"vless"_s},
        {u"settings"_s,
            QJsonObject {{u"clients"_s, QJsonArray {QJsonObject {{u"id"_s, userId}}}}, {u"decryption"_s, u"none"_s}}}};
    // The server's own connections carry the mark too, or the rules would take them back into the tunnel.
    const auto towards = [](const QString& tag, quint16 echo) {
        return QJsonObject {{u"tag"_s, tag}, {u"protocol"_s, u"freedom"_s},
            {u"settings"_s, QJsonObject {{u"redirect"_s, u"127.0.0.1:%1"_s.arg(echo)}}},
            {u"streamSettings"_s, QJsonObject {{u"sockopt"_s, QJsonObject {{u"mark"_s, qint64(coreMark)}}}}}};
    };
    const QJsonArray rules {
        QJsonObject {{u"type"_s, u"field"_s}, {u"network"_s, u"tcp"_s}, {u"outboundTag"_s, u"streams"_s}},
        QJsonObject {{u"type"_s, u"field"_s}, {u"network"_s, u"udp"_s}, {u"outboundTag"_s, u"datagrams"_s}},
    };
    return {{u"inbounds"_s, QJsonArray {inbound}},
        {u"outbounds"_s, QJsonArray {towards(u"streams"_s, streams), towards(u"datagrams"_s, datagrams)}},
        {u"routing"_s, QJsonObject {{u"rules"_s, rules}}}};
}

// The UDP datagrams that reach an interface, by destination port: what left the machine there.
class LinkWatch {
public:
    explicit LinkWatch(const char* interface)
    {
        // Opened for no protocol, so that it takes nothing until the bind names the interface: a packet socket
        // opened for one takes that protocol's frames from every interface, loopback too, until it is bound.
        m_socket = ::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_ll link {};
        link.sll_family = AF_PACKET;
        link.sll_protocol = htons(ETH_P_IP);
        link.sll_ifindex = int(::if_nametoindex(interface));
        if (m_socket >= 0
            && (link.sll_ifindex == 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&link), sizeof link) != 0)) {
            ::close(m_socket);
            m_socket = -1;
        }
    }
    ~LinkWatch()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    LinkWatch(const LinkWatch&) = delete;
    LinkWatch& operator=(const LinkWatch&) = delete;

    bool watching() const { return m_socket >= 0; }
    // The datagrams seen so far for the port.
    int datagramsTo(quint16 port)
    {
        unsigned char packet[2048];
        for (ssize_t size; (size = ::recv(m_socket, packet, sizeof packet, 0)) > 0;) {
            const auto* ip = reinterpret_cast<const iphdr*>(packet);
            if (size_t(size) < sizeof(iphdr) + sizeof(udphdr) || ip->protocol != IPPROTO_UDP)
                continue;
            const auto* udp = reinterpret_cast<const udphdr*>(packet + size_t(ip->ihl) * 4);
            m_seen.append(ntohs(udp->dest));
        }
        return int(m_seen.count(port));
    }

private:
    int m_socket = -1;
    QList<quint16> m_seen;
};

// The largest segment that a TCP socket sends, which its route set when it connected.
int segmentSize(int descriptor)
{
    int size = 0;
    socklen_t length = sizeof size;
    return ::getsockopt(descriptor, IPPROTO_TCP, TCP_MAXSEG, &size, &length) == 0 ? size : -1;
}

// Sends a datagram to the far address from a socket bound to no address, and waits for the one that comes back
// from there: whether the tunnel's far end answered it.
bool answeredThroughTheTunnel(quint16 port, const QByteArray& message)
{
    QUdpSocket socket;
    for (int attempt = 0; attempt < 5; ++attempt) {
        socket.writeDatagram(message, QHostAddress(farAddress), port);
        if (waitUntil([&] { return socket.hasPendingDatagrams(); }, 2000)) {
            const QNetworkDatagram answer = socket.receiveDatagram();
            return QHostAddress(answer.senderAddress().toIPv4Address()) == QHostAddress(farAddress)
                && answer.senderPort() == port && answer.data() == message;
        }
    }
    return false;
}

void carryTrafficThroughTheTunnel()
{
    // The namespace's one way out is a link to a peer that nobody listens behind, with the far address on it: only
    // the tunnel can answer for that address. The peer's end shows what leaves.
    const QStringList veth = {u"link"_s, u"add"_s, u"uplink"_s, u"type"_s, u"veth"_s, u"peer"_s, u"name"_s, u"peer"_s};
    for (const QStringList& command : {QStringList {u"link"_s, u"set"_s, u"lo"_s, u"up"_s}, veth,
             QStringList {u"link"_s, u"set"_s, u"uplink"_s, u"up"_s},
             QStringList {u"link"_s, u"set"_s, u"peer"_s, u"up"_s},
             QStringList {u"addr"_s, u"add"_s, u"192.88.99.1/24"_s, u"dev"_s, u"uplink"_s},
             QStringList {u"neigh"_s, u"add"_s, farAddress, u"lladdr"_s, u"02:00:00:00:00:50"_s, u"dev"_s, u"uplink"_s,
                 u"nud"_s, u"permanent"_s}})
        ASSERT_EQ(run(u"ip"_s, command), 0) << command.join(u' ').toStdString();
    LinkWatch leaving("peer");
    ASSERT_TRUE(leaving.watching());

    const std::optional<CoreProcess::Program> program = CoreProcess::installed();
    ASSERT_TRUE(program);
    SystemClock clock;
    Echo echo;
    DatagramEcho datagrams;
    ASSERT_NE(echo.port(), 0);
    ASSERT_NE(datagrams.port(), 0);

    CoreProcess server(*program, clock, coreMark);
    const CoreSettings serverPorts = server.nextSettings();
    test::run(
        server.start(vlessServer(serverPorts.inboundPort, echo.port(), datagrams.port()), serverPorts, {}), {}, 20000);

    test::MemoryKeyValueStore store;
    CoreProcess core(*program, clock, coreMark);
    NftablesRouting routing(clock);
    test::FakeAppGroup group;
    test::FakeDeviceFacts device;
    LogStore log(group, clock, device);
    TunnelService service(store, group, core, routing, log, clock);
    const QString link = u"vless://%1@127.0.0.1:%2?type=tcp&encryption=none"_s.arg(userId).arg(serverPorts.inboundPort);
    service.save({{u"providerConfiguration"_s, QJsonObject {{u"connection_string"_s, link}}}});
    service.start(u"user"_s);
    ASSERT_TRUE(waitUntil([&] { return service.status() != TunnelStatus::connecting; }));
    ASSERT_EQ(service.status(), TunnelStatus::connected)
        << (service.lastDisconnectError() ? service.lastDisconnectError()->debugText().toStdString() : "");
    EXPECT_EQ(run(u"nft"_s, {u"list"_s, u"table"_s, u"inet"_s, u"tavik"_s}), 0);

    QTcpSocket client;
    client.connectToHost(farAddress, farPort);
    ASSERT_TRUE(waitUntil([&] { return client.state() == QAbstractSocket::ConnectedState; }));
    client.write("through the tunnel\n");
    ASSERT_TRUE(waitUntil([&] { return client.canReadLine(); }));
    EXPECT_EQ(client.readLine(), "through the tunnel\n");
    // Its leg to the core runs over loopback and takes loopback's segments, not the uplink's 1,448 bytes.
    EXPECT_GT(segmentSize(int(client.socketDescriptor())), 1500);
    // A TCP socket bound to the interface still connects by the interface's route; one for the local network by
    // the system's, which has none for it here.
    {
        const int bound = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ASSERT_EQ(::setsockopt(bound, SOL_SOCKET, SO_BINDTODEVICE, "uplink", sizeof "uplink"), 0);
        sockaddr_in far {};
        far.sin_family = AF_INET;
        far.sin_port = htons(farPort);
        far.sin_addr.s_addr = htonl(QHostAddress(farAddress).toIPv4Address());
        EXPECT_NE(::connect(bound, reinterpret_cast<const sockaddr*>(&far), sizeof far), 0);
        EXPECT_EQ(errno, EINPROGRESS);
        EXPECT_LE(segmentSize(bound), 1460);
        ::close(bound);
        const int local = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in network = far;
        network.sin_addr.s_addr = htonl(QHostAddress(u"192.168.7.7"_s).toIPv4Address());
        EXPECT_NE(::connect(local, reinterpret_cast<const sockaddr*>(&network), sizeof network), 0);
        EXPECT_EQ(errno, ENETUNREACH);
        ::close(local);
    }

    const QJsonObject stats
        = QJsonDocument::fromJson(test::run(service.message(u"getStats"_s, {}), {}, 20000).toUtf8()).object();
    // The stream's 19 bytes each way went through the core's inbound. (This core leaves datagrams out of its
    // counts; that the reply came from an address with no host behind it shows they went through it too.)
    EXPECT_GE(stats.value(u"up"_s).toInteger(), 19);
    EXPECT_GE(stats.value(u"down"_s).toInteger(), 19);

    // Datagrams go through the tunnel too, and so does a name lookup to a resolver on the way out.
    EXPECT_TRUE(answeredThroughTheTunnel(farPort, "a datagram"));
    EXPECT_TRUE(answeredThroughTheTunnel(53, "a name lookup"));
    EXPECT_EQ(leaving.datagramsTo(farPort), 0);
    EXPECT_EQ(leaving.datagramsTo(53), 0);
    // A socket bound to the interface goes around the tunnel, except for a name lookup.
    // (The lookup is sent first: once the other datagram is seen at the peer, the lookup would have been too.)
    for (const quint16 port : {quint16(53), farPort}) {
        QUdpSocket bound;
        ASSERT_TRUE(bound.bind(QHostAddress::AnyIPv4, 0));
        const int descriptor = int(bound.socketDescriptor());
        ASSERT_EQ(::setsockopt(descriptor, SOL_SOCKET, SO_BINDTODEVICE, "uplink", sizeof "uplink"), 0);
        bound.writeDatagram("around the tunnel", QHostAddress(farAddress), port);
    }
    EXPECT_TRUE(waitUntil([&] { return leaving.datagramsTo(farPort) == 1; }));
    EXPECT_EQ(leaving.datagramsTo(53), 0);

    client.abort();
    service.stop();
    EXPECT_NE(run(u"nft"_s, {u"list"_s, u"table"_s, u"inet"_s, u"tavik"_s}), 0);
    QByteArray rules;
    run(u"ip"_s, {u"rule"_s, u"show"_s}, &rules);
    EXPECT_FALSE(rules.contains("0x7457")) << rules.toStdString();
    EXPECT_FALSE(rules.contains("lookup 7458")) << rules.toStdString();
    server.stop();
}

const QString dieRouted = u"TAVIK_TUNNEL_TEST_DIE_ROUTED"_s;

// The process of this one's children with that name, if one runs.
std::optional<pid_t> childNamed(const QByteArray& name)
{
    for (const QString& entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        QFile stat(u"/proc/"_s + entry + u"/stat"_s);
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const qsizetype open = text.indexOf('(');
        const qsizetype close = text.lastIndexOf(')');
        if (open < 0 || close < open || text.mid(open + 1, close - open - 1) != name)
            continue;
        if (text.mid(close + 2).split(' ').value(1).toLongLong() == ::getpid())
            return pid_t(entry.toLongLong());
    }
    return std::nullopt;
}

// Whether the connect rule, which would otherwise send every new TCP connection to a core that is gone, goes when the
// table's owner is killed under a running service, and when the whole service is, with the routing in place, as in
// a crash.
void leaveNoConnectRuleOnAKill()
{
    if (qEnvironmentVariableIsSet(dieRouted.toLatin1().constData())) {
        SystemClock clock;
        NftablesRouting routing(clock);
        test::run(routing.apply({40001, 40002, 0x7456, std::nullopt}, {}), {}, 20000);
        std::fputs("routed\n", stdout);
        std::fflush(stdout);
        ::kill(::getpid(), SIGKILL);
        return;
    }
    ASSERT_EQ(run(u"ip"_s, {u"link"_s, u"set"_s, u"lo"_s, u"up"_s}), 0);
    QByteArray rules;
    const auto connectRuleGone = [&] {
        run(u"ip"_s, {u"rule"_s, u"show"_s}, &rules);
        return !rules.contains("lookup 7458");
    };
    {
        SystemClock clock;
        NftablesRouting routing(clock);
        bool lost = false;
        QObject::connect(&routing, &Routing::lost, [&] { lost = true; });
        test::run(routing.apply({40001, 40002, 0x7456, std::nullopt}, {}), {}, 20000);
        ASSERT_FALSE(connectRuleGone());
        const std::optional<pid_t> owner = childNamed("nft");
        ASSERT_TRUE(owner);
        ::kill(*owner, SIGKILL);
        ASSERT_TRUE(waitUntil([&] { return lost; }));
        EXPECT_TRUE(connectRuleGone()) << rules.toStdString();
    }

    qputenv(dieRouted.toLatin1().constData(), "1");
    QProcess routed;
    routed.start(QCoreApplication::applicationFilePath(),
        {u"--gtest_filter=Routing.LeavesNoConnectRuleBehindWhenTheServiceIsKilled"_s});
    ASSERT_TRUE(routed.waitForFinished(30000));
    qunsetenv(dieRouted.toLatin1().constData());
    ASSERT_TRUE(routed.readAllStandardOutput().contains("routed"));
    EXPECT_EQ(routed.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(waitUntil(connectRuleGone, 10000)) << rules.toStdString();
    QByteArray routes;
    run(u"ip"_s, {u"route"_s, u"show"_s, u"table"_s, u"7458"_s}, &routes);
    EXPECT_TRUE(routes.trimmed().isEmpty()) << routes.toStdString();
}

} // namespace

TEST(Routing, MarksAllButTheCoreAndLoopbackAndHandsItToTheInbound)
{
    const QStringList commands = nftablesCommands({40001, 40002, 0x7456, std::nullopt}, {});
    const auto position = [&](const QString& rule) {
        const auto found = std::find_if(
            commands.begin(), commands.end(), [&](const QString& command) { return command.contains(rule); });
        EXPECT_NE(found, commands.end()) << rule.toStdString();
        return found - commands.begin();
    };
    EXPECT_EQ(position(u"flags owner"_s), 0);
    EXPECT_LT(position(u"output meta mark 0x7456 return"_s), position(u"meta mark set 0x7457"_s));
    EXPECT_LT(position(u"127.0.0.0/8"_s), position(u"meta mark set 0x7457"_s));
    // What is for this machine's own addresses (the core's answers to datagrams among it) stays out of the tunnel.
    EXPECT_LT(position(u"output meta nfproto ipv4 fib daddr type local return"_s), position(u"meta mark set 0x7457"_s));
    // The local network stays reachable, but a name lookup to a resolver there still goes through the tunnel.
    const auto generalMark = position(u"output meta nfproto ipv4 meta l4proto { tcp, udp } meta mark set 0x7457"_s);
    EXPECT_LT(position(u"th dport 53 meta mark set 0x7457"_s), position(u"192.168.0.0/16"_s));
    EXPECT_LT(position(u"192.168.0.0/16"_s), generalMark);
    position(u"type route hook output"_s);
    // What the inbound cannot take, while a core is replaced, is dropped and sent again, never passed on.
    EXPECT_EQ(position(u"prerouting meta mark 0x7457 meta l4proto { tcp, udp } tproxy ip to 127.0.0.1:40001"_s) + 1,
        position(u"prerouting meta mark 0x7457 drop"_s));
    // A bound socket's name lookup is stopped where the interface it leaves by is known, after routing; the lookups
    // that the tunnel takes have loopback as their interface there.
    EXPECT_LT(position(u"add chain inet tavik bound { type filter hook postrouting"_s),
        position(u"bound meta mark 0x7457 oifname != \"lo\" meta l4proto { tcp, udp } th dport 53 drop"_s));
    EXPECT_FALSE(commands.join(u'\n').contains(u"dport 53 reject"_s));
    EXPECT_LT(position(u"leaving oifname \"lo\" return"_s), position(u"meta l4proto != { tcp, udp } ip daddr != {"_s));
    EXPECT_EQ(position(u"list table inet tavik"_s), commands.size() - 1);
    EXPECT_EQ(policyRoutingCommands({}).first(),
        (QStringList {u"rule"_s, u"add"_s, u"fwmark"_s, u"0x7457"_s, u"lookup"_s, u"7457"_s}));
    // Unmarked TCP connects by loopback, once its table is complete; the local network is thrown back.
    const QList<QStringList> policy = policyRoutingCommands({});
    EXPECT_EQ(policy.last(),
        (QStringList {
            u"rule"_s, u"add"_s, u"fwmark"_s, u"0/0xffffffff"_s, u"ipproto"_s, u"tcp"_s, u"lookup"_s, u"7458"_s}));
    EXPECT_TRUE(policy.contains(
        QStringList {u"route"_s, u"replace"_s, u"throw"_s, u"192.168.0.0/16"_s, u"table"_s, u"7458"_s}));
}

TEST(Routing, CarriesTcpAndUdpThroughTheCoreInAPrivateNamespaceAndLeavesNothingBehind)
{
    if (qEnvironmentVariableIsSet(insideNamespace.toLatin1().constData())) {
        carryTrafficThroughTheTunnel();
        return;
    }
    // ./dev installs the core, and the tests run where namespaces are allowed: a missing one is a failure.
    if (!CoreProcess::installed())
        FAIL() << "no proxy core is installed";
    runInNamespace(u"CarriesTcpAndUdpThroughTheCoreInAPrivateNamespaceAndLeavesNothingBehind"_s, true);
}

TEST(Routing, LeavesNoConnectRuleBehindWhenTheServiceIsKilled)
{
    if (qEnvironmentVariableIsSet(insideNamespace.toLatin1().constData())) {
        leaveNoConnectRuleOnAKill();
        return;
    }
    runInNamespace(u"LeavesNoConnectRuleBehindWhenTheServiceIsKilled"_s, true);
}

TEST(Routing, SaysHowToGetTheRightToRouteWhenTheServiceLacksIt)
{
    if (qEnvironmentVariableIsSet(insideNamespace.toLatin1().constData())) {
        SystemClock clock;
        NftablesRouting routing(clock);
        try {
            test::run(routing.apply({40001, 40002, 0x7456, std::nullopt}, {}), {}, 20000);
            ADD_FAILURE() << "rules were set without the right to set them";
        } catch (const Error& error) {
            EXPECT_EQ(error.domain(), u"TavikVPN"_s);
            EXPECT_EQ(error.code(), noPrivilege);
            EXPECT_TRUE(error.description().contains(u"systemctl --user restart tavik-tunnel"_s));
        }
        return;
    }
    // As no one in a network of its own, the test has no right over it, as a service started without its unit.
    runInNamespace(u"SaysHowToGetTheRightToRouteWhenTheServiceLacksIt"_s, false);
}
