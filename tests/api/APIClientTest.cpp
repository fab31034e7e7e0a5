/*
 * Follows a call through the API client: the request gets its headers, goes out over a fake HTTP
 * client, and the status and body become either a decoded record or an APIError. A test puts a
 * reply in place with answer(), runs the call with call() or failure(), then reads the recorded
 * request or the error. A reply stays in force until another replaces it. The keychain,
 * preferences and notifications of the fixture show what an error did to the session.
 */
#include "APIClientFixture.h"
#include "base/Localization.h"
#include "support/ConsoleLines.h"

#include <QJsonDocument>

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;
using Kind = APIError::Kind;

namespace {

class Pipeline : public APIClientTest { };

} // namespace

TEST_F(Pipeline, SendsTheClientHeadersAndTheTokenOnlyWhenAsked)
{
    // The token goes out untrimmed: one space after Bearer and two of its own make the three
    // expected below.
    signIn(u"  spaced token "_s);
    answer(200, R"({"success":true})");
    call(api.request<OkResponse>(APIClient::post(u"/user/support/read"_s, {{u"message_id"_s, 17}})));
    const HttpRequest& sent = lastRequest();
    EXPECT_EQ(sent.url.toString(), u"https://api.tavik.test/api/v2/user/support/read"_s);
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.header("Authorization"), "Bearer   spaced token ");
    EXPECT_EQ(sent.header("X-App-Platform"), "ios");
    EXPECT_EQ(sent.header("X-App-Version"), "2.4.1");
    EXPECT_EQ(sent.header("X-App-Build"), "87");
    EXPECT_EQ(sent.header("User-Agent"), "TavikVPN/2.4.1 (87) macOS Mac14,2");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(sent.header("Accept-Language"), "en") << "the service words its messages in the window's language";
    EXPECT_EQ(lastBody().value(u"message_id"_s).toInteger(), 17);
    EXPECT_EQ(sent.timeout, std::chrono::seconds(60));

    // The token is still in the keychain here, so the missing header is down to the call and not
    // to a signed-out client.
    answer(200, R"({"success":true,"countries":[]})");
    call(api.fetchCountries());
    EXPECT_FALSE(lastRequest().header("Authorization")) << "the country list goes without the token";

    device.systemLocale = QLocale(QLocale::Russian, QLocale::Kazakhstan);
    answer(200, R"({"success":true})");
    call(api.request<OkResponse>(APIClient::post(u"/user/support/read"_s, {{u"message_id"_s, 18}})));
    EXPECT_EQ(lastRequest().header("Accept-Language"), "ru");
}

TEST_F(Pipeline, WithoutAUsableTokenNothingIsSent)
{
    ConsoleLines console;
    EXPECT_EQ(failure(api.fetchAvailableServers()).kind(), Kind::noToken);
    EXPECT_TRUE(console.contains(u"🔒 Not sent without a session: GET /servers/available"_s))
        << console.lines.join(u'\n').toStdString();
    // A token of nothing but white space counts as none, although the padded one in the previous
    // test is sent as it stands.
    signIn(u" \n\t"_s);
    EXPECT_EQ(failure(api.fetchSignInMethods()).kind(), Kind::noToken);
    EXPECT_TRUE(http.sent.isEmpty());
}

TEST_F(Pipeline, MapsEveryStatusToWhatTheUserShouldSee)
{
    Localization english(Language::english);
    // Makes 133 bytes, 13 of tags and 120 of filler. Such a page is not shown to the user: the 500
    // row expects the text with the code, while the short Bad Gateway is passed on. The table
    // holds a bare pointer, so the array has to outlive the loop.
    static const QByteArray page = "<html>" + QByteArray(120, 'x') + "</html>";
    const char* longPage = page.constData();
    struct Case {
        int status;
        const char* body;
        Kind kind;
        QString description;
    };
    for (const auto& [status, body, kind, description] : {
             // The codes in the 403 rows are not recognised: user_blocked is in lower case and
             // SUBSCRIPTION_EXPIRED stands outside an error object. Both end as a plain forbidden
             // and keep the token. The 413 row brings a message of its own, yet the fixed text
             // wins.
             Case {400, R"({"errors":{"email":["is taken"]}})", Kind::validationError, u"is taken"_s},
             Case {400, "", Kind::validationError, localized("api.invalid_data")},
             Case {422, "{}", Kind::validationError, localized("api.invalid_data")},
             Case {413, R"({"message":"too big, 5 MB max"})", Kind::validationError, localized("api.too_large")},
             Case {403, R"({"error":{"code":"user_blocked"}})", Kind::forbidden, localized("api.blocked")},
             Case {403, R"({"code":"SUBSCRIPTION_EXPIRED"})", Kind::forbidden, localized("api.blocked")},
             Case {404, "", Kind::notFound, localized("api.not_found")},
             Case {429, "", Kind::rateLimitExceeded, localized("api.rate_limit")},
             Case {500, longPage, Kind::serverError, localized("api.server_error_code").arg(500)},
             Case {502, "Bad Gateway", Kind::serverError, u"Bad Gateway"_s},
             Case {407, "Proxy Authentication Required", Kind::serverError, u"Proxy Authentication Required"_s},
             Case {304, "", Kind::serverError, u""_s},
         }) {
        signIn();
        answer(status, body);
        const APIError error = failure(api.fetchUserStats(u"week"_s));
        EXPECT_EQ(error.kind(), kind) << status << body;
        // An empty description stands for the general server error text. Only the 304 row uses it.
        if (kind == Kind::serverError && description.isEmpty())
            EXPECT_EQ(error.errorDescription(), localized("api.server_error"));
        else
            EXPECT_EQ(error.errorDescription(), description) << status << body;
        EXPECT_TRUE(keychain.read(KeychainManager::kAuthToken)) << status;
    }
}

TEST_F(Pipeline, A401SignsOutOnlyWhenAskedAndTheNoticeComesAfterTheError)
{
    QSignalSpy loggedOut(&notifications, &Notifications::userLoggedOut);
    signIn();
    preferences.set(u"profile_user_v1"_s, QByteArray("{}"));
    answer(401, "{}");

    // With the flag off a 401 is still reported as unauthorized; only the clearing of the session
    // is left out.
    APIClient::Call keep = APIClient::get(u"/payments/plans"_s);
    keep.clearSessionOn401 = false;
    EXPECT_EQ(failure(api.request<PurchasePlansResponse>(keep)).kind(), Kind::unauthorized);
    EXPECT_TRUE(keychain.read(KeychainManager::kAuthToken));

    bool tokenGoneWhenFailed = false;
    // Caught by hand because the state has to be read at the moment the error arrives, before the
    // test waits on the event loop. If nothing is thrown, the flag stays false and the check after
    // the block fails.
    try {
        test::run(api.fetchUserStats(u"week"_s), [&] { clock.advance(std::chrono::milliseconds(100)); });
    } catch (const APIError& error) {
        EXPECT_EQ(error.kind(), Kind::unauthorized);
        tokenGoneWhenFailed = !keychain.read(KeychainManager::kAuthToken) && !preferences.value(u"profile_user_v1"_s);
        EXPECT_EQ(loggedOut.count(), 0) << "UserLoggedOut comes from the event loop, after the error";
    }
    EXPECT_TRUE(tokenGoneWhenFailed);
    // wait() runs the event loop, which lets the pending signal through; 1000 is its limit in
    // milliseconds.
    EXPECT_TRUE(loggedOut.wait(1000));
}

TEST_F(Pipeline, A403SaysWhetherTheAccountIsBlockedOrTheSubscriptionOver)
{
    QSignalSpy expired(&notifications, &Notifications::subscriptionExpired);
    signIn();
    answer(403, R"({"error":{"code":"SUBSCRIPTION_EXPIRED"}})");
    EXPECT_EQ(failure(api.fetchUserStats(u"week"_s)).kind(), Kind::subscriptionExpired);
    EXPECT_EQ(expired.count(), 1);
    EXPECT_TRUE(keychain.read(KeychainManager::kAuthToken));

    answer(403, R"({"error":{"code":"USER_BLOCKED","message":"Blocked"}})");
    APIClient::Call plans = APIClient::get(u"/payments/plans"_s);
    plans.clearSessionOn401 = false;
    EXPECT_EQ(failure(api.request<PurchasePlansResponse>(plans)).kind(), Kind::forbidden);
    EXPECT_FALSE(keychain.read(KeychainManager::kAuthToken)) << "a blocked account is signed out whatever the flag";
}

TEST_F(Pipeline, DecodesAny2xxAndFailsOnWhatDoesNotDecode)
{
    signIn();
    for (int status : {200, 201, 299}) {
        answer(status, R"({"success":false})");
        EXPECT_FALSE(call(api.markSupportRead(1)).success) << status;
    }
    // No value is coerced: the number 1 does not pass for a boolean. An empty body and a cut-off
    // array fail the same way.
    for (const char* body : {"", "{\"success\":1}", "[1,2"}) {
        answer(200, body);
        EXPECT_EQ(failure(api.markSupportRead(1)).kind(), Kind::decodingError) << body;
    }
    answer(204, "");
    EXPECT_EQ(failure(api.markSupportRead(1)).kind(), Kind::decodingError);
}

TEST_F(Pipeline, ATransportFailureIsANetworkErrorThatKeepsTheSession)
{
    signIn();
    // The transport does not turn to the second host for this code, so the client gets this very
    // error to wrap.
    http.script(u"api.tavik.test"_s, {HttpBehaviour::fail(URLError::badServerResponse)});
    const APIError error = failure(api.markSupportRead(1));
    EXPECT_EQ(error.kind(), Kind::networkError);
    ASSERT_TRUE(error.underlying());
    EXPECT_EQ(urlErrorCode(*error.underlying()), URLError::badServerResponse);
    EXPECT_TRUE(keychain.read(KeychainManager::kAuthToken));
}

TEST_F(Pipeline, ValuesInPathsAndQueriesAreEscapedAndOrdinaryOnesGoOutAsTheyAre)
{
    signIn();
    answer(
        200, R"({"success":true,"methods":{"password":true,"google":false,"apple":false,"passkeys":0,"telegram":0}})");
    call(api.unlinkProvider(u"google"_s));
    EXPECT_EQ(lastRequest().url.path(), u"/api/v2/auth/link/google"_s);
    // Left as it is, this value would climb out of the link path and its question mark would open
    // a query.
    call(api.unlinkProvider(u"../delete?x=1#"_s));
    // Compared in encoded form, since path() decodes by default and would show the escaped slash
    // as a real one.
    EXPECT_EQ(lastRequest().url.toString(QUrl::FullyEncoded),
        u"https://api.tavik.test/api/v2/auth/link/..%2Fdelete%3Fx%3D1%23"_s);
    answer(200, R"({"success":true,"stats":{"period":"week","totalDataMb":1,"sessionsCount":1}})");
    call(api.fetchUserStats(u"week&admin=1"_s));
    EXPECT_EQ(lastRequest().url.query(QUrl::FullyEncoded), u"period=week%26admin%3D1"_s);
}

TEST_F(Pipeline, HostileRepliesEndAsDecodingErrors)
{
    signIn();
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    const QByteArray deepObject
        = QByteArray("{\"success\":true,\"x\":") + QByteArray(500, '[') + QByteArray(500, ']') + "}";
    // In turn a body cut short, text in place of a boolean, extreme nesting, an object where a
    // list belongs, and three zero bytes. The last needs its length given, because without one the
    // text would end at the first zero.
    for (const QByteArray& body : {QByteArray(R"({"success":tr)"), QByteArray(R"({"success":"true"})"), deep,
             QByteArray(R"({"success":true,"servers":{"0":{}}})"), QByteArray("\0\0\0", 3)}) {
        answer(200, body);
        EXPECT_EQ(failure(api.fetchAvailableServers()).kind(), Kind::decodingError) << body.left(40).constData();
    }
    answer(200, deepObject);
    EXPECT_TRUE(call(api.markSupportRead(1)).success) << "a deep value the record does not read is ignored";
}
