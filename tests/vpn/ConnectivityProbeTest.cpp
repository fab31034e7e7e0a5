// The check after a connect that anything answers through the tunnel: which answers count, which error a failure
// carries, and the deadline.
#include "vpn/ConnectivityProbe.h"

#include "support/FakeHttp.h"
#include "support/RunTask.h"
#include "vpn/SessionErrors.h"

#include <gtest/gtest.h>

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Only four addresses are listed; the fifth one tried is the version check of the API given to the
// probe.
const QStringList origins {
    u"https://probe1.tavik.test"_s,
    u"https://probe2.tavik.test"_s,
    u"https://probe3.tavik.test"_s,
    u"https://probe4.tavik.test"_s,
};
const QString apiHost = u"api.tavik.test"_s;

// Runs the probe against scripted answers on a virtual clock, so time-outs and the deadline cost
// no real time.
class ConnectivityProbeTest : public ::testing::Test {
protected:
    // Each address in turn behaves as listed; the last behaviour repeats.
    void answersInTurn(QList<HttpBehaviour> behaviours)
    {
        http.handler = [this, behaviours](const HttpRequest&) {
            // The current request is already in the sent list, so its index is the size less one.
            // With two behaviours the third request gets min(2, 1) = 1, the second one again. The
            // list must not be empty, and clearing the sent list starts the turn over.
            return behaviours.at(std::min<qsizetype>(http.sent.size() - 1, behaviours.size() - 1));
        };
    }
    // The error the probe fails with, or none when it succeeded.
    std::optional<Error> probe()
    {
        try {
            // The empty stop token can never ask for a stop, so the probe ends by success or by
            // its own error.
            test::run(connectivity.probeInternetThroughTunnel({}), [this] { clock.advance(100ms); });
        } catch (const Error& error) {
            return error;
        }
        return std::nullopt;
    }

    VirtualClock clock;
    FakeHttpClient http {clock};
    ConnectivityProbe connectivity {http, clock, origins, u"https://"_s + apiHost + u"/api/v2"_s};
};

TEST_F(ConnectivityProbeTest, TriesTheFiveAddressesInOrderWithTheirMethods)
{
    // An answer of 500 does not count, so the probe has to go through every address.
    answersInTurn({HttpBehaviour::answer(500)});
    probe();
    ASSERT_EQ(http.sent.size(), 5);
    const QStringList expected {
        u"HEAD https://probe1.tavik.test/generate_204"_s,
        u"HEAD https://probe2.tavik.test/generate_204"_s,
        u"HEAD https://probe3.tavik.test/library/test/success.html"_s,
        u"HEAD https://probe4.tavik.test/cdn-cgi/trace"_s,
        u"GET https://api.tavik.test/api/v2/version/check?version=1.0&build=32&platform=ios"_s,
    };
    for (qsizetype index = 0; index < expected.size(); ++index) {
        const HttpRequest& request = http.sent.at(index);
        EXPECT_EQ(QString::fromLatin1(request.method) + u' ' + request.url.toString(), expected.at(index));
        EXPECT_EQ(request.timeout, ConnectivityProbe::requestTimeout);
        EXPECT_EQ(request.cachePolicy, HttpRequest::CachePolicy::reloadIgnoringLocalAndRemoteCache);
        // The probe carries no credentials, not even to the API's own address.
        EXPECT_FALSE(request.header("Authorization"));
        EXPECT_FALSE(request.body);
    }
    // One session serves all five requests.
    EXPECT_EQ(http.ephemeralSessions, 1);
    EXPECT_EQ(http.ephemeralSent, QList<bool>(5, true)) << "nothing goes through the shared session";
}

TEST_F(ConnectivityProbeTest, SucceedsOnTheFirstAnswerFrom200To399)
{
    struct Case {
        const char* name;
        QList<HttpBehaviour> behaviours;
        qsizetype requests;
    };
    const HttpBehaviour timeout = HttpBehaviour::fail(URLError::timedOut, 4s);
    // Three time-outs of 4 s and one immediate failure use up 12 s, which leaves time for the
    // fifth request; four full time-outs would not. The values 204, 302 and 399 lie inside the
    // accepted range, 302 counting as it stands.
    for (const auto& [name, behaviours, requests] : {
             Case {"a first 204", {HttpBehaviour::answer(204)}, 1},
             Case {"four time-outs, then 200",
                 {timeout, timeout, timeout, HttpBehaviour::fail(URLError::timedOut), HttpBehaviour::answer(200)}, 5},
             Case {"a final redirect status", {HttpBehaviour::answer(404), HttpBehaviour::answer(302)}, 2},
             Case {"399", {HttpBehaviour::answer(399)}, 1},
         }) {
        http.sent.clear();
        answersInTurn(behaviours);
        EXPECT_EQ(probe(), std::nullopt) << name;
        EXPECT_EQ(http.sent.size(), requests) << name;
    }
}

TEST_F(ConnectivityProbeTest, AFailureNamesTheLastRequestErrorWhenThereWasOne)
{
    // A 500 is an answer and not a request error, so the failure has no underlying error and its
    // description no suffix.
    answersInTurn({HttpBehaviour::answer(500)});
    const std::optional<Error> unanswered = probe();
    ASSERT_TRUE(unanswered);
    EXPECT_TRUE(unanswered->is(u"VPNManager"_s, -4));
    EXPECT_EQ(unanswered->description(), u"No internet through the VPN"_s);
    EXPECT_EQ(unanswered->underlying(), nullptr);

    http.sent.clear();
    // The fourth behaviour repeats for the fifth request. The two 404 answers come after the TLS
    // failure but do not clear it, so it remains the error reported.
    answersInTurn({HttpBehaviour::answer(400), HttpBehaviour::fail(URLError::timedOut, 4s),
        HttpBehaviour::fail(URLError::secureConnectionFailed), HttpBehaviour::answer(404)});
    const std::optional<Error> failed = probe();
    ASSERT_TRUE(failed);
    const Error last = urlError(URLError::secureConnectionFailed);
    EXPECT_TRUE(failed->is(u"VPNManager"_s, -4));
    EXPECT_EQ(failed->description(), u"No internet through the VPN: "_s + last.description());
    ASSERT_NE(failed->underlying(), nullptr);
    EXPECT_EQ(*failed->underlying(), last) << "the last error, not the first";
    EXPECT_EQ(http.sent.size(), 5);
}

TEST_F(ConnectivityProbeTest, NoRequestStartsAfterTheDeadline)
{
    // Four requests that each run to their own time-out take 16 seconds: the fifth would start too late.
    answersInTurn({HttpBehaviour::fail(URLError::timedOut, ConnectivityProbe::requestTimeout)});
    const std::optional<Error> failed = probe();
    // The fifth address is never asked, so the error reported is the time-out of the fourth.
    EXPECT_EQ(http.sent.size(), 4);
    ASSERT_TRUE(failed);
    EXPECT_EQ(urlErrorCode(*failed->underlying()), URLError::timedOut);

    // Just inside the deadline the fifth still goes out.
    http.sent.clear();
    // Four requests of 3.7 s end at about 14.8 s, so the deadline lies between that and the 16 s
    // of the case above.
    answersInTurn({HttpBehaviour::fail(URLError::timedOut, 3700ms)});
    probe();
    EXPECT_EQ(http.sent.size(), 5);
}

TEST_F(ConnectivityProbeTest, AStopEndsTheProbeAsCancelled)
{
    // The first request never ends by itself, so only the stop can end the probe.
    answersInTurn({HttpBehaviour::hang()});
    std::stop_source stop;
    // A stop must come out as Cancelled, not as the error for a tunnel without internet.
    EXPECT_THROW(
        test::run(connectivity.probeInternetThroughTunnel(stop.get_token()), [&] { stop.request_stop(); }), Cancelled);
    // The stop ends the whole probe instead of moving on to the next address.
    EXPECT_EQ(http.sent.size(), 1);
}

} // namespace
