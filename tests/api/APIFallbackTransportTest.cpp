/*
 * Exercises a transport that sends a request to the primary host and, when that host hangs or
 * cannot be reached, repeats it to a second host as a GET with the method and body in headers. A
 * fake HTTP client plays scripted behaviours per host, and one virtual clock times them. A GET
 * races the second host after eight seconds, while a POST waits for a network failure. The state
 * shared between calls remembers for 600 seconds that the primary is down, and meanwhile the
 * second host goes first.
 */
#include "api/APIFallbackTransport.h"

#include "support/FakeHttp.h"
#include "support/RunTask.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString primaryHost = u"api.tavik.test"_s;
const QString fallbackHost = u"api2.tavik.test"_s;

class FallbackTransport : public ::testing::Test {
protected:
    // Declared first because the members below take the clock when they are built. Sharing it
    // makes reply delays, the race and the mark run on the same time.
    VirtualClock clock;
    FakeHttpClient http {clock};
    APIFallbackState state {clock};
    APIFallbackTransport transport {
        http, state, clock, {QUrl(u"https://api.tavik.test"_s), QUrl(u"https://api2.tavik.test"_s)}};

    static HttpRequest request(const char* method, const QString& path = u"/api/v2/user/profile"_s)
    {
        HttpRequest r;
        r.url = QUrl(u"https://api.tavik.test"_s + path);
        r.method = method;
        r.setHeader("Authorization", "Bearer secret");
        r.setHeader("Content-Type", "application/json");
        return r;
    }

    // Sends and lets virtual time run in small steps until the call ends; tells how long it took.
    struct Result {
        std::optional<HttpResponse> reply;
        std::optional<Error> error;
        Duration took;
    };
    Result run(HttpRequest r, bool viaData = true)
    {
        const Duration start = clock.steady();
        Result result;
        try {
            auto task = viaData ? transport.data(std::move(r), {}) : transport.sessionData(std::move(r), {});
            // Time moves in steps of 100 ms, so durations come out as multiples of that.
            result.reply = test::run(std::move(task), [&] { clock.advance(100ms); });
        } catch (const Error& error) {
            result.error = error;
        }
        result.took = clock.steady() - start;
        return result;
    }
};

} // namespace

TEST_F(FallbackTransport, TunnelsOnlyAddressesOnThePrimaryOrigin)
{
    struct Case {
        QString url;
        QString expected;
    };
    // Scheme, host and port must match: an explicit 443 is refused although it is the default for
    // https, while capitals in the host make no difference. An existing query is kept and the
    // identifier goes after it. An empty expected text stands for no address.
    for (const auto& [url, expected] : {
             Case {u"https://API.TAVIK.TEST/api/v2/servers/available?lang=ru"_s,
                 u"https://api2.tavik.test/api/v2/servers/available?lang=ru&_r=ID"_s},
             Case {u"https://api.tavik.test/api/v2/user/profile"_s,
                 u"https://api2.tavik.test/api/v2/user/profile?_r=ID"_s},
             Case {u"https://api.tavik.test:443/api/v2/user/profile"_s, {}},
             Case {u"http://api.tavik.test/api/v2/user/profile"_s, {}},
             Case {u"https://tavik.test/sub/abc"_s, {}},
         }) {
        const auto made = transport.fallbackURL(QUrl(url), u"ID"_s);
        EXPECT_EQ(made ? made->toString() : QString(), expected) << url.toStdString();
    }
}

TEST_F(FallbackTransport, TheTunnelledFormCarriesMethodAndBodyInHeaders)
{
    struct Case {
        const char* method;
        qsizetype bodySize;
        std::optional<QByteArray> methodHeader;
        bool tunnelled;
    };
    // A body of 6144 bytes can still be tunnelled; with one more there is no fallback form. The
    // method is put in upper case, and a GET or an empty method gets no method header.
    for (const auto& [method, bodySize, methodHeader, tunnelled] : {
             Case {"post", 6144, "POST", true},
             Case {"POST", 6145, {}, false},
             Case {"GET", 10, {}, true},
             Case {"DELETE", 0, "DELETE", true},
             Case {"", 0, {}, true},
         }) {
        HttpRequest r = request(method);
        if (bodySize > 0)
            r.body = QByteArray(bodySize, 'x');
        const auto made = transport.makeFallbackRequest(r, u"ID"_s);
        ASSERT_EQ(made.has_value(), tunnelled) << method << bodySize;
        if (!made)
            continue;
        EXPECT_EQ(made->method, "GET");
        EXPECT_FALSE(made->body.has_value());
        EXPECT_EQ(made->header("X-Tavik-Method"), methodHeader) << method;
        // Base64 turns three bytes into four characters and pads the last group: 6144 / 3 * 4 =
        // 8192, and 10 bytes fill four groups, 16 characters.
        EXPECT_EQ(made->header("X-Tavik-Body").value_or(QByteArray()).size(),
            bodySize == 6144   ? 8192
                : bodySize > 0 ? 16
                               : 0);
        EXPECT_EQ(made->header("Authorization"), "Bearer secret");
        EXPECT_EQ(made->header("Content-Type"), "application/json");
        EXPECT_EQ(made->timeout, r.timeout);
        // The tunnelled form is a GET whatever it carries, so a cached reply could otherwise stand
        // in for a POST that was never delivered.
        EXPECT_EQ(made->cachePolicy, HttpRequest::CachePolicy::reloadIgnoringLocalAndRemoteCache);
    }
}

TEST_F(FallbackTransport, AnyStatusFromThePrimaryIsTheAnswer)
{
    // Three seconds is inside the eight-second wait, so no second request starts. A status of 500
    // still proves that the host can be reached and leaves no mark.
    http.script(primaryHost, {HttpBehaviour::answer(500, "oops", 3s)});
    const Result result = run(request("GET"));
    ASSERT_TRUE(result.reply);
    EXPECT_EQ(result.reply->status, 500);
    EXPECT_TRUE(http.sentTo(fallbackHost).isEmpty());
    EXPECT_FALSE(state.primaryDownUntil());
}

TEST_F(FallbackTransport, AHangingGetIsHedgedAfterEightSecondsAndTheFallbackWinsTheMark)
{
    // The second host is asked at 8 s and answers at 9 s, and the primary request is then
    // cancelled. The mark runs from that moment, so it ends 9 + 600 seconds after the start.
    http.script(primaryHost, {HttpBehaviour::hang()});
    http.script(fallbackHost, {HttpBehaviour::answer(200, "{}", 1s)});
    const QDateTime started = clock.now();
    const Result result = run(request("GET"));
    ASSERT_TRUE(result.reply);
    EXPECT_EQ(result.reply->url.host(), fallbackHost);
    EXPECT_EQ(result.took, 9s);
    EXPECT_EQ(http.cancelled.size(), 1);
    EXPECT_EQ(http.cancelled.front().url.host(), primaryHost);
    EXPECT_EQ(state.primaryDownUntil(), started.addSecs(9 + 600));
}

TEST_F(FallbackTransport, AFailedLookupRetriesOnceOnANewSessionThenHedges)
{
    // The failure repeats, so the retry on the new session fails too. The second host is then
    // asked without waiting for the eighth second: the whole call takes 600 ms.
    http.script(primaryHost, {HttpBehaviour::fail(URLError::cannotFindHost)});
    http.script(fallbackHost, {HttpBehaviour::answer(200, "{}")});
    const Result result = run(request("GET"));
    ASSERT_TRUE(result.reply);
    EXPECT_EQ(result.reply->url.host(), fallbackHost);
    ASSERT_EQ(http.sent.size(), 3);
    EXPECT_EQ(http.sent[0].url.host(), primaryHost);
    EXPECT_EQ(http.sent[1].url.host(), primaryHost);
    EXPECT_TRUE(http.ephemeralSent[1]);
    EXPECT_EQ(http.ephemeralSessions, 1);
    EXPECT_EQ(http.sent[2].url.host(), fallbackHost);
    EXPECT_EQ(result.took, 600ms);
}

TEST_F(FallbackTransport, ErrorsOffTheNetworkPathEndTheCallWithoutTheSecondHost)
{
    for (URLError code : {URLError::cancelled, URLError::badServerResponse}) {
        http.sent.clear();
        http.script(primaryHost, {HttpBehaviour::fail(code)});
        const Result result = run(request("GET"));
        ASSERT_TRUE(result.error);
        EXPECT_EQ(urlErrorCode(*result.error), code);
        EXPECT_TRUE(http.sentTo(fallbackHost).isEmpty());
    }
}

TEST_F(FallbackTransport, WhenTheFallbackFailsFirstThePrimaryStillDecides)
{
    for (bool primarySucceeds : {true, false}) {
        // The second host starts at 8 s and fails at 9 s; the call then waits for the primary
        // until 12 s. The primary's outcome is handed on in both rounds, so the error is its
        // timeout and not the failed connection.
        http.script(primaryHost,
            {primarySucceeds ? HttpBehaviour::answer(200, "{}", 12s) : HttpBehaviour::fail(URLError::timedOut, 12s)});
        http.script(fallbackHost, {HttpBehaviour::fail(URLError::cannotConnectToHost, 1s)});
        const Result result = run(request("GET"), false);
        if (primarySucceeds) {
            ASSERT_TRUE(result.reply);
            EXPECT_EQ(result.reply->url.host(), primaryHost);
        } else {
            ASSERT_TRUE(result.error);
            EXPECT_EQ(urlErrorCode(*result.error), URLError::timedOut);
        }
        EXPECT_EQ(result.took, 12s);
    }
}

TEST_F(FallbackTransport, APostGoesToTheSecondHostOnlyAfterANetworkFailure)
{
    // The full 60 s pass without a race, although a GET would have asked the second host at 8 s: a
    // POST sent to both could be carried out twice.
    http.script(primaryHost, {HttpBehaviour::fail(URLError::timedOut, 60s)});
    http.script(fallbackHost, {HttpBehaviour::answer(200, "{}")});
    HttpRequest post = request("POST", u"/api/v2/auth/login"_s);
    post.body = "{\"email\":\"a@b.c\"}";
    const QDateTime started = clock.now();
    const Result result = run(post);
    ASSERT_TRUE(result.reply);
    EXPECT_EQ(result.took, 60s);
    const auto tunnelled = http.sentTo(fallbackHost);
    ASSERT_EQ(tunnelled.size(), 1);
    EXPECT_EQ(QByteArray::fromBase64(tunnelled.front().header("X-Tavik-Body").value()), *post.body);
    EXPECT_EQ(state.primaryDownUntil(), started.addSecs(60 + 600));

    // Without this the next call would begin with the second host.
    state.clearPrimaryDown();
    http.script(fallbackHost, {HttpBehaviour::fail(URLError::cannotConnectToHost)});
    const Result both = run(post);
    ASSERT_TRUE(both.error);
    // When both hosts fail, the caller gets the primary's error. No mark is set, as the second
    // host has not proved any better.
    EXPECT_EQ(urlErrorCode(*both.error), URLError::timedOut);
    EXPECT_FALSE(state.primaryDownUntil());
}

TEST_F(FallbackTransport, WhileMarkedDownTheSecondHostGoesFirstUntilTheMarkRunsOut)
{
    state.markPrimaryDown();
    const auto until = state.primaryDownUntil();
    http.script(primaryHost, {HttpBehaviour::answer(200, "{}")});
    http.script(fallbackHost, {HttpBehaviour::answer(200, "{}", 1s)});
    Result result = run(request("GET"));
    ASSERT_TRUE(result.reply);
    EXPECT_EQ(result.reply->url.host(), fallbackHost);
    EXPECT_TRUE(http.sentTo(primaryHost).isEmpty());
    EXPECT_EQ(state.primaryDownUntil(), until) << "a fallback-first reply does not renew the mark";

    http.script(fallbackHost, {HttpBehaviour::fail(URLError::timedOut)});
    result = run(request("GET"));
    ASSERT_TRUE(result.reply);
    EXPECT_EQ(result.reply->url.host(), primaryHost);
    EXPECT_FALSE(state.primaryDownUntil()) << "a primary reply after a failed fallback clears the mark";

    state.markPrimaryDown();
    clock.advance(APIFallbackState::downPeriod);
    EXPECT_FALSE(state.isPrimaryDown()) << "at the exact end of the mark the primary is up";
    EXPECT_FALSE(state.primaryDownUntil());
}

TEST_F(FallbackTransport, EachCallGetsItsOwnIdentifier)
{
    http.script(primaryHost, {HttpBehaviour::fail(URLError::timedOut)});
    http.script(fallbackHost, {HttpBehaviour::answer(200, "{}")});
    run(request("POST"));
    state.clearPrimaryDown();
    run(request("POST"));
    const auto tunnelled = http.sentTo(fallbackHost);
    ASSERT_EQ(tunnelled.size(), 2);
    const auto id = [](const HttpRequest& r) { return QUrlQuery(r.url).queryItemValue(u"_r"_s); };
    // 36 characters is the length of a UUID written with hyphens and without braces.
    EXPECT_EQ(id(tunnelled[0]).size(), 36);
    EXPECT_NE(id(tunnelled[0]), id(tunnelled[1]));
}

TEST_F(FallbackTransport, CancellingTheCallerCancelsTheRaceAndStartsNoFallback)
{
    http.script(primaryHost, {HttpBehaviour::hang()});
    std::stop_source stop;
    std::optional<Error> error;
    // The lambda captures nothing and takes all it needs as parameters: a coroutine keeps its
    // parameters in its frame, but the closure is a temporary that is gone after this statement.
    // The error leaves through a pointer, as nobody awaits the task.
    auto task = [](APIFallbackTransport& t, HttpRequest r, std::stop_token token, std::optional<Error>* out) -> Task<> {
        try {
            co_await t.data(std::move(r), token);
        } catch (const Error& e) {
            *out = e;
        }
    }(transport, request("GET"), stop.get_token(), &error);
    // The stop comes at 2 s, before the race would begin at 8 s. The further 20 s would reveal a
    // second request that was still waiting to start.
    clock.advance(2s);
    stop.request_stop();
    clock.advance(20s);
    ASSERT_TRUE(error);
    EXPECT_EQ(urlErrorCode(*error), URLError::cancelled);
    EXPECT_TRUE(http.sentTo(fallbackHost).isEmpty());
    // No sleeper left means that the wait before the second request was given up as well.
    EXPECT_EQ(clock.pendingSleepers(), 0);
}

TEST_F(FallbackTransport, ACallerThatStoppedBeforeTheCallGetsACancelledCall)
{
    http.script(primaryHost, {HttpBehaviour::hang()});
    std::stop_source stop;
    // The scripted primary never ends by itself, so the cancelled error can only come from the
    // stop token.
    stop.request_stop();
    std::optional<Error> error;
    auto task = [](APIFallbackTransport& t, HttpRequest r, std::stop_token token, std::optional<Error>* out) -> Task<> {
        try {
            co_await t.data(std::move(r), token);
        } catch (const Error& e) {
            *out = e;
        }
    }(transport, request("GET"), stop.get_token(), &error);
    clock.advance(20s);
    ASSERT_TRUE(error);
    EXPECT_EQ(urlErrorCode(*error), URLError::cancelled);
    EXPECT_TRUE(http.sentTo(fallbackHost).isEmpty());
}
