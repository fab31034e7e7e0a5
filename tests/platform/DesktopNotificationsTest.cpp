#include "platform/linux/DesktopNotifications.h"

#include "base/Error.h"
#include "platform/linux/NotificationLedger.h"
#include "support/RunTask.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

const QVariantMap supportReply {{u"type"_s, u"support_reply"_s}};
const QVariantMap withLink {{u"url"_s, u"https://tavik.test/news"_s}};

TEST(NotificationLedger, GivesThePayloadOfOwnNotificationsOnly)
{
    NotificationLedger ledger;
    ledger.shown(u"support"_s, 7, supportReply);
    ledger.shown(u"news"_s, 8, withLink);
    EXPECT_EQ(ledger.payload(7), supportReply);
    EXPECT_EQ(ledger.payload(8), withLink);
    EXPECT_EQ(ledger.serverId(u"support"_s), 7U);
    // Another client's notification, and one never shown.
    EXPECT_EQ(ledger.payload(9), std::nullopt);
    EXPECT_EQ(ledger.serverId(u"other"_s), std::nullopt);
}

TEST(NotificationLedger, FollowsReplacementsAndCloses)
{
    NotificationLedger ledger;
    ledger.shown(u"support"_s, 7, supportReply);
    // Replaced in place: same id, new payload.
    ledger.shown(u"support"_s, 7, withLink);
    EXPECT_EQ(ledger.payload(7), withLink);
    // Replaced under a new id, because the old notification had gone: the old id is no longer ours.
    ledger.shown(u"support"_s, 9, supportReply);
    EXPECT_EQ(ledger.payload(7), std::nullopt);
    EXPECT_EQ(ledger.serverId(u"support"_s), 9U);
    // The server reuses an id that another identifier held.
    ledger.shown(u"news"_s, 9, withLink);
    EXPECT_EQ(ledger.serverId(u"support"_s), std::nullopt);
    EXPECT_EQ(ledger.payload(9), withLink);

    ledger.closed(9);
    EXPECT_EQ(ledger.payload(9), std::nullopt);
    EXPECT_EQ(ledger.serverId(u"news"_s), std::nullopt);
    ledger.closed(42);
}

// Without a session bus nothing crashes: every call that must reach the desktop says plainly why it cannot.
TEST(DesktopNotifications, FailsClearlyWithoutASessionBus)
{
    const QDBusConnection nowhere = QDBusConnection::connectToBus(u"unix:path=/nonexistent/bus"_s, u"nowhere"_s);
    ASSERT_FALSE(nowhere.isConnected());
    DesktopNotifications notifications(nowhere, u"Tavik VPN"_s, u"tavik-vpn"_s);
    const auto failsWith = [](auto task, qint64 code) {
        try {
            test::run(std::move(task));
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            EXPECT_TRUE(error.is(UserNotifications::errorDomain.toString(), code)) << error.debugText().toStdString();
            EXPECT_FALSE(error.description().isEmpty());
        }
    };
    failsWith(notifications.requestAuthorization(), UserNotifications::serviceUnavailable);
    failsWith(notifications.show(u"support"_s, {u"Support"_s, u"A reply"_s, supportReply}),
        UserNotifications::serviceUnavailable);
    failsWith(notifications.registerForRemoteNotifications(), UserNotifications::pushUnavailable);
    notifications.remove(u"support"_s);
    notifications.setBadgeCount(3);
    QDBusConnection::disconnectFromBus(u"nowhere"_s);
}

} // namespace
