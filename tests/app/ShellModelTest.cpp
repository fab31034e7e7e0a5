/*
 * Checks how the main window's selected tab changes: by the user's pick(), by selectTab(), and by
 * signals on the shared notifications object that ask for support, the profile or the server list.
 * Activity decides whether a pick counts, and a request left pending is taken up when a shell
 * appears.
 */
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
    EXPECT_EQ(tags, (QList<int> {ShellModel::Home, ShellModel::Profile, ShellModel::Support}));
}

TEST_F(Shell, UndoesAPickMadeWhileTheWindowIsInTheBackgroundButNotTheProductsOwnRequests)
{
    shell.pick(ShellModel::Profile);
    EXPECT_EQ(shell.selectedTab(), ShellModel::Profile);
    activity.resignActive();
    shell.pick(ShellModel::Home);
    EXPECT_EQ(shell.selectedTab(), ShellModel::Profile);

    // The window is still inactive here, yet requests that come as notifications move the tab.
    Q_EMIT notifications.supportReplyOpenRequested();
    EXPECT_EQ(shell.selectedTab(), ShellModel::Support);
    EXPECT_EQ(shell.lastActiveTab(), ShellModel::Support);
    Q_EMIT notifications.switchToProfile();
    EXPECT_EQ(shell.selectedTab(), ShellModel::Profile);
}

TEST_F(Shell, AServerListRequestShowsTheConnectionScreenAndOpensTheListAMomentLater)
{
    QSignalSpy opened(&notifications, &Notifications::openServerList);
    shell.selectTab(ShellModel::Profile);
    Q_EMIT notifications.showServerList();
    EXPECT_EQ(shell.selectedTab(), ShellModel::Home);
    // Nothing is sent at 100 ms and one signal by 160 ms, so the delay lies between the two.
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
    // Starting from another tab makes the switch to Home visible.
    later.selectTab(ShellModel::Support);
    later.appeared();
    pass(200ms);
    EXPECT_FALSE(serverListRequest.pending);
    EXPECT_EQ(later.selectedTab(), ShellModel::Home);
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
