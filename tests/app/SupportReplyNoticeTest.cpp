// A support reply on a desktop without push: the chat's store raises the notification that the push would have
// shown, and a click on it opens the chat, through the same delegate and shell as a pushed one.
#include "AppFixture.h"
#include "screens/support/SupportChatStore.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tavik::test {
namespace {

class SupportReplyNotice : public AppTest {
protected:
    SupportChatStore store {{api, log, userNotifications, notifications, clock}};
    AppDelegate delegate {{userNotifications, urlOpener, api, log, notifications}, {u"2.4.1"_s, u""_s}};
    ShellModel shell {shellServices()};
};

TEST_F(SupportReplyNotice, AReplyWhileTheChatIsClosedIsNotifiedAndItsClickOpensTheChat)
{
    signInAs(u"reply@tavik.test"_s);
    shell.followSupportChat(store);
    drive(store.loadMessages(true));
    shell.selectTab(ShellModel::Profile);

    service.support().addReply(*service.accounts().byEmail(u"reply@tavik.test"_s), u"Ответ пришёл"_s);
    pass(61s, 1s);
    ASSERT_EQ(userNotifications.shown.size(), 1);
    EXPECT_EQ(userNotifications.shown.first().second.body, u"Ответ пришёл"_s);
    EXPECT_EQ(shell.supportUnread(), 1);
    EXPECT_EQ(shell.selectedTab(), ShellModel::Profile);

    userNotifications.click(userNotifications.shown.first().second.payload);
    EXPECT_EQ(shell.selectedTab(), ShellModel::Support);
}

} // namespace
} // namespace tavik::test
