#include "platform/linux/SocketConnectProbe.h"

#include "base/Error.h"
#include "support/RunTask.h"

#include <QTcpServer>

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;

namespace {

NetworkLink link(const QString& name, bool ethernetClass, bool hardware, bool cellular = false, bool usable = true)
{
    return {name, usable, ethernetClass, hardware, cellular};
}

TEST(NetworkLinks, AWiredMachineIsServedLikeAWiFiOneAndTheTunnelNever)
{
    struct Case {
        const char* what;
        QList<NetworkLink> links;
        std::optional<QString> wifi;
        std::optional<QString> cellular;
    };
    const NetworkLink tunnel = link(u"tun0"_s, false, false);
    const NetworkLink wired = link(u"enp3s0"_s, true, true);
    const NetworkLink wireless = link(u"wlp2s0"_s, true, true);
    const NetworkLink modem = link(u"wwan0"_s, false, true, true);
    const NetworkLink bridge = link(u"br0"_s, true, false);
    for (const auto& [what, links, wifi, cellular] : {
             Case {"wired only", {tunnel, wired}, u"enp3s0"_s, std::nullopt},
             Case {"Wi-Fi and a modem", {modem, tunnel, wireless}, u"wlp2s0"_s, u"wwan0"_s},
             Case {"hardware before a bridge", {bridge, wired}, u"enp3s0"_s, std::nullopt},
             Case {"a virtual cable alone", {tunnel, bridge}, u"br0"_s, std::nullopt},
             Case {"only the tunnel", {tunnel}, std::nullopt, std::nullopt},
             Case {
                 "a link that is down", {link(u"enp3s0"_s, true, true, false, false), modem}, std::nullopt, u"wwan0"_s},
             Case {"an Ethernet-class modem is cellular", {link(u"usb0"_s, true, true, true)}, std::nullopt, u"usb0"_s},
         }) {
        SCOPED_TRACE(what);
        EXPECT_EQ(linkFor(InterfaceKind::wifi, links), wifi);
        EXPECT_EQ(linkFor(InterfaceKind::cellular, links), cellular);
    }
}

TEST(SocketConnectProbe, TimesAConnectToALoopbackListenerAndReportsARefusal)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    const quint16 open = listener.serverPort();
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 refused = closed.serverPort();
    closed.close();

    SystemClock clock;
    // Loopback stands in for the machine's one wired link.
    SocketConnectProbe probe(clock, [] { return QList<NetworkLink> {link(u"lo"_s, true, true)}; });
    const Duration took
        = run(probe.connectTime(QHostAddress::LocalHost, open, InterfaceKind::wifi, std::chrono::seconds(3), {}));
    EXPECT_GE(took.count(), 0);
    EXPECT_LT(took, std::chrono::seconds(3));

    try {
        run(probe.connectTime(QHostAddress::LocalHost, refused, InterfaceKind::wifi, std::chrono::seconds(3), {}));
        ADD_FAILURE() << "a closed port connected";
    } catch (const Error& error) {
        EXPECT_TRUE(error.is(posixErrorDomain, ECONNREFUSED)) << error.debugText().toStdString();
    }

    try {
        run(probe.connectTime(QHostAddress::LocalHost, open, InterfaceKind::cellular, std::chrono::seconds(3), {}));
        ADD_FAILURE() << "connected without a cellular link";
    } catch (const Error& error) {
        EXPECT_TRUE(error.is(posixErrorDomain, ENETUNREACH)) << error.debugText().toStdString();
    }
}

// Whether the kernel lets this process bind a socket to the link, as the probe asks it to.
bool bindingAllowed(const QByteArray& name)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool allowed
        = ::setsockopt(socket, SOL_SOCKET, SO_BINDTODEVICE, name.constData(), socklen_t(name.size())) == 0;
    ::close(socket);
    return allowed;
}

TEST(SocketConnectProbe, SaysOnceInTheEventLogThatItConnectsUnboundWhereBindingIsRefused)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    SystemClock clock;
    QStringList notices;
    SocketConnectProbe probe(
        clock, [] { return QList<NetworkLink> {link(u"lo"_s, true, true)}; },
        [&notices](const QString& line) { notices.append(line); });
    for (int i = 0; i < 2; ++i)
        run(probe.connectTime(
            QHostAddress::LocalHost, listener.serverPort(), InterfaceKind::wifi, std::chrono::seconds(3), {}));
    if (bindingAllowed("lo")) {
        EXPECT_TRUE(notices.isEmpty()) << notices.join(u'\n').toStdString();
    } else {
        ASSERT_EQ(notices.size(), 1);
        EXPECT_TRUE(notices.front().contains(u"lo"_s)) << notices.front().toStdString();
        EXPECT_TRUE(notices.front().contains(u"unbound"_s)) << notices.front().toStdString();
    }
}

} // namespace
