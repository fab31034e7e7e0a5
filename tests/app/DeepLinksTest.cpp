/*
 * Checks which notifications a link posts when it is opened. Each case goes through postsOf, which
 * records the signals as text, so one comparison covers the kind, the server id and the number of
 * posts.
 */
#include "app/DeepLinks.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tavik {
namespace {

// What a link posts, as "name" or "name:serverId"; empty when it posts nothing.
QStringList postsOf(const QString& link)
{
    // A new Notifications for each link keeps posts from carrying over between cases. The handlers
    // run during open, so the list is complete when it is returned.
    Notifications notifications;
    QStringList posted;
    QObject::connect(&notifications, &Notifications::refreshProfile, [&] { posted.append(u"RefreshProfile"_s); });
    QObject::connect(&notifications, &Notifications::openServerList, [&] { posted.append(u"OpenServerList"_s); });
    QObject::connect(&notifications, &Notifications::connectVPN, [&] { posted.append(u"ConnectVPN"_s); });
    QObject::connect(&notifications, &Notifications::selectServer,
        [&](const QString& id) { posted.append(u"SelectServer:"_s + id); });
    DeepLinks(notifications, u"tavik.test"_s).open(link);
    return posted;
}

TEST(DeepLinks, PostWhatTheLinkAsksForAndNothingForAnythingElse)
{
    // The scheme ignores case but the action after it does not. For servers, a further path, query
    // and fragment are ignored, whereas server needs an id in its path: "server/de-ber-1/" gives
    // "de-ber-1" without the closing slash. Under vpn, servers works and connect does not. A web
    // link must be https with exactly the host given to DeepLinks and the path /open; a query may
    // follow.
    const std::pair<QString, QStringList> cases[] {
        {u"tavikvpnapp://servers"_s, {u"OpenServerList"_s}},
        {u"TAVIKVPNAPP://servers"_s, {u"OpenServerList"_s}},
        {u"tavikvpnapp://SERVERS"_s, {}},
        {u"tavikvpnapp://servers/extra?x=1#f"_s, {u"OpenServerList"_s}},
        {u"vpn://servers"_s, {u"OpenServerList"_s}},
        {u"vpn://connect"_s, {}},
        {u"tavikvpnapp://telegram-linked"_s, {u"RefreshProfile"_s}},
        {u"tavikvpnapp://connect"_s, {u"ConnectVPN"_s}},
        {u"tavikvpnapp://server/42"_s, {u"SelectServer:42"_s}},
        {u"tavikvpnapp://server/de-ber-1/"_s, {u"SelectServer:de-ber-1"_s}},
        {u"tavikvpnapp://server"_s, {}},
        {u"tavikvpnapp://server/"_s, {}},
        {u"tavikvpnapp:servers"_s, {}},
        {u"tavikvpnapp://"_s, {}},
        {u"https://tavik.test/open"_s, {u"RefreshProfile"_s}},
        {u"https://tavik.test/open?paid=1"_s, {u"RefreshProfile"_s}},
        {u"https://www.tavik.test/open"_s, {}},
        {u"https://tavik.test/open/more"_s, {}},
        {u"https://tavik.test.evil.example/open"_s, {}},
        {u"http://tavik.test/open"_s, {}},
        {u"servers"_s, {}},
        {u"tavikvpnapp://server/%zz"_s, {}},
        {u"file:///etc/passwd"_s, {}},
        {u"tg://resolve?domain=tavik"_s, {}},
    };
    for (const auto& [link, posts] : cases)
        EXPECT_EQ(postsOf(link), posts) << link.toStdString();
}

} // namespace
} // namespace tavik
