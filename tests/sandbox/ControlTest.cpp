/*
 * Checks the service's control side: tunnelled requests, injected faults, request counters and
 * reset. The tests drive the fixture's service directly through handle() and read its counters and
 * stored codes afterwards, so no network is involved. Requests come either from tunnelledForm(),
 * addressed to the fallback host, or from the fixture's call(), addressed to the main one. A fault
 * given a count runs out by itself, while one without a count stays until clearFaults() or
 * reset(), which is why the order of steps inside a test matters.
 */
#include "ServiceFixture.h"

#include <chrono>

using namespace tavik;
using namespace tavik::sandbox;
using namespace tavik::sandbox::test;
using namespace std::chrono_literals;

namespace {
// The form the fallback host takes: always GET, the method and the body in headers, a cache-busting item.
Request tunnelledForm(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body)
{
    Request request;
    // The path may already hold a query: "/servers/countries?lang=ru" goes on with "&_r=",
    // "/auth/login" with "?_r=".
    const QString separator = pathAndQuery.contains(u'?') ? u"&"_s : u"?"_s;
    request.url = QUrl(
        u"https://api2.tavik.test/api/v2"_s + pathAndQuery + separator + u"_r=6F1D2C3B-0000-4000-8000-0000000000AA"_s);
    request.headers.append(Header {"Content-Type", "application/json"});
    // A tunnelled GET goes without the method header.
    if (method != "GET")
        request.headers.append(Header {"X-Tavik-Method", method});
    // An empty body leaves the header out, which lets a test append a body header of its own.
    if (!body.isEmpty())
        request.headers.append(Header {"X-Tavik-Body", body.toBase64()});
    return request;
}
} // namespace

TEST_F(ServiceTest, TunnelledFormReachesTheSameEndpoint)
{
    signUp(u"a@tavik.test"_s);
    const QByteArray body = R"({"email":"a@tavik.test","password":"correct horse"})";
    const Reply reply = service.handle(tunnelledForm("POST", u"/auth/login"_s, body));
    EXPECT_EQ(reply.status, 200);
    const QString token = json(reply).value(u"token"_s).toString();
    EXPECT_FALSE(token.isEmpty());
    // signUp() calls register and verify-email but not login, so this one count belongs to the
    // tunnelled request.
    EXPECT_EQ(service.requestCount({"POST", u"/auth/login"_s}), 1);
    // The service must record the decoded JSON, not the Base64 text that travelled in the header.
    EXPECT_EQ(service.lastBody({"POST", u"/auth/login"_s}), body);
    EXPECT_EQ(service.tunnelledCount(), 1);

    Request countries = tunnelledForm("GET", u"/servers/countries?lang=ru"_s, {});
    const QJsonArray list = json(service.handle(countries)).value(u"countries"_s).toArray();
    // Stops the test here, because the next line indexes the first element.
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(list[0].toObject().value(u"translated_name"_s), QJsonValue(u"Германия"_s));

    Request profile = tunnelledForm("GET", u"/user/profile"_s, {});
    profile.headers.append(Header {"Authorization", "Bearer " + token.toLatin1()});
    EXPECT_EQ(service.handle(profile).status, 200);

    Request spoiled = tunnelledForm("POST", u"/auth/login"_s, {});
    spoiled.headers.append(Header {"X-Tavik-Body", "not base64 at all!"});
    EXPECT_EQ(service.handle(spoiled).status, 400);
    Request posted = tunnelledForm("POST", u"/auth/login"_s, body);
    // Everything but the method equals the request that got 200 above, so the 405 can come from
    // nothing else.
    posted.method = "POST";
    EXPECT_EQ(service.handle(posted).status, 405) << "the fallback host takes only the GET form";
}

TEST_F(ServiceTest, FailsStallsAndGarblesOnRequest)
{
    const QString token = signUp(u"a@tavik.test"_s);
    const Endpoint profile {"GET", u"/user/profile"_s};

    // With an empty body given, the service words the error itself; a body that is given, as for
    // register below, comes back unchanged.
    service.fail(profile, 503, {}, 1);
    const Reply failed = call("GET", u"/user/profile"_s, {}, token);
    EXPECT_EQ(failed.status, 503);
    EXPECT_EQ(errorCode(failed), u"SERVICE_UNAVAILABLE"_s) << "worded as the service words that status";
    EXPECT_EQ(call("GET", u"/user/profile"_s, {}, token).status, 200) << "a fault for one request is used up";

    service.fail({"POST", u"/auth/register"_s}, 500, "<html>oops</html>");
    const Reply page
        = call("POST", u"/auth/register"_s, {{u"email"_s, u"b@tavik.test"_s}, {u"password"_s, u"long enough"_s}});
    EXPECT_EQ(page.status, 500);
    EXPECT_EQ(page.body, "<html>oops</html>");
    EXPECT_EQ(service.lastCodeFor(u"b@tavik.test"_s), std::nullopt) << "a failed endpoint does not do its work";
    service.clearFaults();

    service.stall(profile);
    EXPECT_TRUE(call("GET", u"/user/profile"_s, {}, token).stalled);
    // The endless stall has no count, so it has to be lifted before the timed one is tried.
    service.clearFaults();
    service.stall(profile, 90s);
    const Reply late = call("GET", u"/user/profile"_s, {}, token);
    EXPECT_FALSE(late.stalled);
    // The delay is handed back as a value beside a complete reply.
    EXPECT_EQ(late.delay, Duration(90s));
    EXPECT_EQ(late.status, 200);
    service.clearFaults();

    service.garble(profile, Garbage::truncatedJson, 1);
    const Reply truncated = call("GET", u"/user/profile"_s, {}, token);
    // The status stays 200, so a client notices the damage only when it parses the body.
    EXPECT_EQ(truncated.status, 200);
    EXPECT_TRUE(QJsonDocument::fromJson(truncated.body).isNull());
    service.garble(profile, Garbage::wrongTypes, 1);
    const QJsonObject wrong = json(call("GET", u"/user/profile"_s, {}, token));
    // The JSON still parses, but the types are swapped: the boolean is a string and the address a
    // number.
    EXPECT_TRUE(wrong.value(u"success"_s).isString());
    EXPECT_TRUE(wrong.value(u"user"_s).toObject().value(u"email"_s).isDouble());
    service.garble(profile, Garbage::notJson, 1);
    EXPECT_EQ(call("GET", u"/user/profile"_s, {}, token).header("Content-Type"), "text/html");

    // A pattern covers every code of a path.
    service.fail({"GET", u"/auth/device/check/{}"_s}, 429);
    EXPECT_EQ(call("GET", u"/auth/device/check/ABCD-1234"_s).status, 429);
}

TEST_F(ServiceTest, CountsWhatItSawAndForgetsOnReset)
{
    const QString token = signUp(u"a@tavik.test"_s);
    const QJsonObject message {{u"content"_s, u"Не подключается"_s}};
    EXPECT_EQ(call("POST", u"/user/support/messages"_s, message, token).status, 200);
    EXPECT_EQ(service.requestCount({"POST", u"/user/support/messages"_s}), 1);
    EXPECT_EQ(service.requestCount({"GET", u"/user/support/messages"_s}), 0);
    EXPECT_EQ(service.requestCount({"POST", u"/auth/{}"_s}), 2) << "register and verify-email";

    const QJsonObject chat = json(call("GET", u"/user/support/messages"_s, {}, token));
    EXPECT_EQ(chat.value(u"unread"_s), QJsonValue(1)) << "the support side answers the first message";
    const QJsonArray messages = chat.value(u"messages"_s).toArray();
    // Both the question and the answer are indexed below, so a shorter list ends the test.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].toObject().value(u"author"_s), QJsonValue(u"user"_s));
    EXPECT_EQ(
        call("POST", u"/user/support/read"_s, {{u"message_id"_s, messages[1].toObject().value(u"id"_s)}}, token).status,
        200);
    EXPECT_EQ(json(call("GET", u"/user/support/messages"_s, {}, token)).value(u"unread"_s), QJsonValue(0));

    // Left armed on purpose: after reset() a surviving fault would give 500 and a surviving token
    // 200, so 401 shows that both are gone.
    service.fail({"GET", u"/user/profile"_s}, 500);
    service.reset();
    EXPECT_EQ(service.requestCount({"POST", u"/user/support/messages"_s}), 0);
    EXPECT_EQ(call("GET", u"/user/profile"_s, {}, token).status, 401) << "tokens and faults are gone";
    EXPECT_TRUE(service.accounts().seededPassword(u"demo@tavik.test"_s).has_value());
}
