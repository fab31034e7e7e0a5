#include "platform/linux/SingleInstance.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

constexpr int eventsWithinMs = 5000;

// Two starts of the application in one process, over a runtime folder of their own.
class TwoStarts : public testing::Test {
protected:
    QString folder() const { return m_runtime.filePath(u"tavik"_s); }

    // A peer that speaks to the first start directly, as any process of the same user could.
    std::unique_ptr<QLocalSocket> send(const QByteArray& bytes)
    {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(first.socketPath());
        EXPECT_TRUE(socket->waitForConnected(eventsWithinMs));
        socket->write(bytes);
        EXPECT_TRUE(socket->waitForBytesWritten(eventsWithinMs));
        return socket;
    }

    // Lets the first start read what came in until the peer has been sent away.
    static void untilClosed(QLocalSocket& socket)
    {
        if (socket.state() != QLocalSocket::UnconnectedState)
            EXPECT_TRUE(QSignalSpy(&socket, &QLocalSocket::disconnected).wait(eventsWithinMs));
    }

    QTemporaryDir m_runtime;
    SingleInstance first {folder()};
};

TEST_F(TwoStarts, TheSecondHandsItsLinksToTheFirstAndIsToldToEnd)
{
    ASSERT_EQ(first.claim({}), SingleInstance::Role::first);
    QSignalSpy received(&first, &SingleInstance::linksReceived);

    SingleInstance second(folder());
    const QStringList links {u"tavikvpnapp://server/42"_s, u"vpn://SERVERS"_s};
    EXPECT_EQ(second.claim(links), SingleInstance::Role::handedOver);

    ASSERT_TRUE(received.wait(eventsWithinMs));
    EXPECT_EQ(received.front().front().toStringList(), links);
    constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    constexpr QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFileInfo(folder()).permissions() & (ownerOnly | others), ownerOnly);
}

TEST_F(TwoStarts, ALaterStartBecomesFirstOnceTheFirstHasEnded)
{
    {
        SingleInstance earlier(folder());
        ASSERT_EQ(earlier.claim({}), SingleInstance::Role::first);
    }
    // The ended start's socket file may still lie there, as after a crash; it is not in the way.
    ASSERT_EQ(first.claim({}), SingleInstance::Role::first);
    QSignalSpy received(&first, &SingleInstance::linksReceived);
    EXPECT_EQ(SingleInstance(folder()).claim({u"tavikvpnapp://servers"_s}), SingleInstance::Role::handedOver);
    EXPECT_TRUE(received.wait(eventsWithinMs));
}

TEST_F(TwoStarts, IgnoresWhatIsNotAMessageOfItsOwn)
{
    ASSERT_EQ(first.claim({}), SingleInstance::Role::first);
    QSignalSpy received(&first, &SingleInstance::linksReceived);

    const QByteArray oversized = R"({"links":[")" + QByteArray(SingleInstance::maxMessageBytes, 'a') + R"("]})" + '\n';
    std::vector<std::unique_ptr<QLocalSocket>> strangers;
    // Unfinished, and its peer stays: nothing comes of it while it waits.
    const auto waiting = send("{\"links\":[\"tavikvpnapp://servers\"]");
    for (const QByteArray& message : {
             QByteArray("hello\n"),
             QByteArray("[\"tavikvpnapp://servers\"]\n"),
             QByteArray("{\"urls\":[\"tavikvpnapp://servers\"]}\n"),
             QByteArray("{\"links\":\"tavikvpnapp://servers\"}\n"),
             QByteArray("{\"links\":[\"tavikvpnapp://servers\", 42]}\n"),
             QByteArray("{\"links\":[\"tavikvpnapp://servers\", \"relative/path\"]}\n"),
             QByteArray("{\"links\":[\"http://[::1\"]}\n"),
             oversized,
         })
        strangers.push_back(send(message));
    // An unfinished message ends with its peer.
    strangers.push_back(send("{\"links\":[\"tavikvpnapp://servers\"]"));
    strangers.back()->disconnectFromServer();
    for (const auto& stranger : strangers)
        untilClosed(*stranger);
    EXPECT_EQ(received.size(), 0);

    // It still takes a proper message afterwards.
    SingleInstance second(folder());
    EXPECT_EQ(second.claim({u"tavikvpnapp://connect"_s}), SingleInstance::Role::handedOver);
    ASSERT_TRUE(received.wait(eventsWithinMs));
    EXPECT_EQ(received.size(), 1);
    EXPECT_EQ(received.front().front().toStringList(), QStringList {u"tavikvpnapp://connect"_s});
}

TEST_F(TwoStarts, RunsAloneWhenTheRuntimeFolderCannotBeUsed)
{
    QFile blocker(folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    EXPECT_EQ(first.claim({}), SingleInstance::Role::alone);
}

TEST(SingleInstanceArguments, TakesOnlyAbsoluteLinks)
{
    EXPECT_EQ(SingleInstance::linksIn({u"tavik-vpn"_s, u"--verbose"_s, u"tavikvpnapp://servers"_s, u"/home/user/file"_s,
                  u"https://tavik.test/open"_s, u"http://[::1"_s}),
        (QStringList {u"tavikvpnapp://servers"_s, u"https://tavik.test/open"_s}));
}

} // namespace
