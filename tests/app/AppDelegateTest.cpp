/*
 * Drives the application delegate through launch and through notifications being presented and
 * clicked, with a fake desktop and HTTP client around it. Results are read from what the fakes
 * recorded: log entries, sent requests, opened links and emitted signals.
 */
#include "AppFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace tavik::test {
namespace {

class Delegate : public AppTest {
protected:
    AppDelegate delegate {{userNotifications, urlOpener, api, log, notifications}, {u"2.4.1"_s, u""_s}};
};

TEST_F(Delegate, WritesItsBuildAndHandsThePushTokenToTheService)
{
    signInAs(u"push@tavik.test"_s);
    // The bytes 00, ff and 0a must arrive as "00ff0a": lower-case hex, two digits a byte, with
    // leading zeros kept.
    userNotifications.deviceToken = QByteArray::fromHex("00ff0a");
    delegate.didFinishLaunching();
    pass(std::chrono::seconds(1));

    EXPECT_EQ(log.readEntries().last().msg, u"App build 2.4.1 (?) · Mac Catalyst"_s);
    const auto upload = std::ranges::find_if(
        http.sent, [](const HttpRequest& request) { return request.url.path().endsWith(u"/user/push-token"_s); });
    // Must stop the test here, since the next check dereferences the iterator.
    ASSERT_NE(upload, http.sent.end());
    EXPECT_EQ(QJsonDocument::fromJson(upload->body.value_or(QByteArray())).object().value(u"token"_s).toString(),
        u"00ff0a"_s);
}

TEST_F(Delegate, GoesOnWithoutPushWhenTheDesktopHasNone)
{
    delegate.didFinishLaunching();
    pass(std::chrono::seconds(1));
    EXPECT_TRUE(userNotifications.shown.isEmpty());
}

TEST_F(Delegate, TellsTheSupportChatOfItsRepliesAndOpensOnlySafeLinks)
{
    QSignalSpy received(&notifications, &Notifications::supportReplyReceived);
    QSignalSpy openRequested(&notifications, &Notifications::supportReplyOpenRequested);

    Q_EMIT userNotifications.presented({{u"type"_s, u"support_reply"_s}});
    // A type that is not a string is ignored, so the count stays at one.
    Q_EMIT userNotifications.presented({{u"type"_s, 7}});
    EXPECT_EQ(received.size(), 1);

    // For a support reply the type wins over the link: the chat is asked to open and the url is
    // left alone.
    userNotifications.click({{u"type"_s, u"support_reply"_s}, {u"url"_s, u"https://tavik.test/a"_s}});
    EXPECT_EQ(openRequested.size(), 1);
    EXPECT_TRUE(urlOpener.opened.isEmpty());

    // Of these, the https, tg and tavikvpnapp links are opened; the other schemes and the text
    // that is no link are dropped.
    for (const QString& link : {u"https://tavik.test/offer"_s, u"tg://resolve?domain=tavik_bot"_s,
             u"tavikvpnapp://servers"_s, u"file:///home/user/.ssh/id_ed25519"_s, u"mailto:a@b.test"_s,
             u"javascript:alert(1)"_s, u"smb://host/share"_s, u"not a link"_s})
        userNotifications.click({{u"url"_s, link}});
    userNotifications.click({{u"url"_s, 42}});
    EXPECT_EQ(urlOpener.opened,
        (QList<QUrl> {QUrl(u"https://tavik.test/offer"_s), QUrl(u"tg://resolve?domain=tavik_bot"_s),
            QUrl(u"tavikvpnapp://servers"_s)}));
}

} // namespace
} // namespace tavik::test
