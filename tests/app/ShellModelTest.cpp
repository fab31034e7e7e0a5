#include "AppFixture.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tavik::test {
namespace {

class Shell : public AppTest {
protected:
    ShellModel shell {shellServices()};
};

TEST_F(Shell, ListsHomeProfileAndSupportInThatOrder)
{
    QList<int> tags;
    for (const QVariant& section : shell.sections())
        tags.append(section.toMap().value(u"tag"_s).toInt());
    EXPECT_EQ(tags, (QList<int> {ShellModel::homeTab, ShellModel::profileTab, ShellModel::supportTab}));
}

TEST_F(Shell, UndoesAPickMadeWhileTheWindowIsInTheBackgroundButNotTheProductsOwnRequests)
{
    shell.pick(ShellModel::profileTab);
    EXPECT_EQ(shell.selectedTab(), ShellModel::profileTab);
    activity.resignActive();
    shell.pick(ShellModel::homeTab);
    EXPECT_EQ(shell.selectedTab(), ShellModel::profileTab);

    Q_EMIT notifications.supportReplyOpenRequested();
    EXPECT_EQ(shell.selectedTab(), ShellModel::supportTab);
    EXPECT_EQ(shell.lastActiveTab(), ShellModel::supportTab);
    Q_EMIT notifications.switchToProfile();
    EXPECT_EQ(shell.selectedTab(), ShellModel::profileTab);
}

TEST_F(Shell, AServerListRequestShowsTheConnectionScreenAndOpensTheListAMomentLater)
{
    QSignalSpy opened(&notifications, &Notifications::openServerList);
    shell.selectTab(ShellModel::profileTab);
    Q_EMIT notifications.showServerList();
    EXPECT_EQ(shell.selectedTab(), ShellModel::homeTab);
    clock.advance(100ms);
    EXPECT_EQ(opened.size(), 0);
    clock.advance(60ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(Shell, ARequestMadeWithoutAWindowIsServedByTheNextShell)
{
    serverListRequest.pending = true;
    QSignalSpy opened(&notifications, &Notifications::openServerList);
    ShellModel later(shellServices());
    later.selectTab(ShellModel::supportTab);
    later.appeared();
    pass(200ms);
    EXPECT_FALSE(serverListRequest.pending);
    EXPECT_EQ(later.selectedTab(), ShellModel::homeTab);
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(Shell, ClearsTheBadgeOnActivationWhileTheSupportChatIsOff)
{
    userNotifications.badgeCount = 3;
    activity.becomeActive();
    EXPECT_EQ(userNotifications.badgeCount, 0);
}

} // namespace
} // namespace tavik::test
