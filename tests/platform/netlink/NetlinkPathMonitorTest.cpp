// The path monitor following the kernel as links come up and routes come and go. It runs in a network namespace of
// its own (see CMakeLists.txt), which starts with nothing but a loopback link that is down.
#include "platform/linux/NetlinkPathMonitor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

bool ip(const QString& command)
{
    return QProcess::execute(u"ip"_s, command.split(u' ')) == 0;
}

bool waitUntil(const std::function<bool()>& condition)
{
    const QDeadlineTimer deadline(10000);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

class Kernel : public testing::Test {
protected:
    Kernel()
    {
        QObject::connect(&monitor, &PathMonitor::pathUpdated, [this](const NetworkPath& path) { told.append(path); });
    }

    // Lets the monitor read the kernel's messages of the change, then lets the burst settle.
    void settle()
    {
        ASSERT_TRUE(waitUntil([this] { return clock.pendingSleepers() > 0; })) << "the change was not noticed";
        clock.advance(NetlinkPathMonitor::settleTime);
    }

    VirtualClock clock;
    NetlinkPathMonitor monitor {clock};
    QList<NetworkPath> told;
};

TEST_F(Kernel, TellsEachChangeOfThePathAsTheKernelMakesItAndNothingElse)
{
    monitor.start();
    ASSERT_TRUE(waitUntil([this] { return told.size() == 1; }));
    EXPECT_EQ(told.last(), NetworkPath {});

    // A virtual cable, as a wired link: up, with an address, and at last a default route over it.
    ASSERT_TRUE(ip(u"link add wire0 type veth peer name wire1"_s));
    ASSERT_TRUE(ip(u"link set wire1 up"_s));
    ASSERT_TRUE(ip(u"link set wire0 up"_s));
    ASSERT_TRUE(ip(u"addr add 192.0.2.2/24 dev wire0"_s));
    settle();
    EXPECT_EQ(told.size(), 1) << "a link without a route made a path";
    ASSERT_TRUE(ip(u"route add default via 192.0.2.1 dev wire0"_s));
    settle();
    EXPECT_EQ(told.last(), NetworkPath {.satisfied = true});

    // A second address changes nothing of the path; the route's removal does.
    ASSERT_TRUE(ip(u"addr add 192.0.2.3/24 dev wire0"_s));
    settle();
    ASSERT_TRUE(ip(u"route del default"_s));
    settle();
    EXPECT_EQ(told, (QList<NetworkPath> {{}, {.satisfied = true}, {}}));
}

} // namespace
