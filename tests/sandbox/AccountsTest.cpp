/*
 * Drives the sandbox service with requests and checks how people register, sign in and keep or
 * lose access. A test usually signs a user up or asks for a code, carries the returned token or
 * code into later calls, then compares the status and error code of the replies. Steps that a
 * person would take by mail, in a browser or in Telegram are played through lastCodeFor() and
 * service.accounts(), or by posting the pages' forms. The steps of a test share one service and
 * one clock, so a step that spends a code or advances the clock changes what the later steps see.
 */
#include "ServiceFixture.h"
#include "sandbox/service/Secrets.h"
#include "support/BrowserForms.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrlQuery>

#include <chrono>

using namespace tavik;
using namespace tavik::sandbox;
using namespace tavik::sandbox::test;
using namespace std::chrono_literals;

namespace {
// Wants exactly three digits of milliseconds and an offset without a colon:
// "2026-01-01T00:00:00.000+0000" matches, while the same time ending in "Z" or "+00:00" does not.
const QRegularExpression apiDateForm(u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\+0000$"_s);
}

// The order matters: the wrong guesses must come before the right code, since the right code is
// gone once it has signed the user in.
TEST_F(ServiceTest, RegistrationSendsACodeThatSignsInOnce)
{
    // The leading space and the capital letter are deliberate. The reply and the later calls use
    // the trimmed, lower-case form, so the account must be stored and found under that.
    const Reply registered = call("POST", u"/auth/register"_s,
        {{u"email"_s, u" New@Tavik.test"_s}, {u"password"_s, u"correct horse"_s}, {u"device_id"_s, u"D1"_s}});
    EXPECT_EQ(registered.status, 200);
    EXPECT_EQ(json(registered).value(u"needs_verification"_s), QJsonValue(true));
    EXPECT_EQ(json(registered).value(u"email"_s), QJsonValue(u"new@tavik.test"_s));
    // If no code was sent, this becomes an empty text, which fails the six-digit match and stops
    // the test before the code is used.
    const QString code = service.lastCodeFor(u"new@tavik.test"_s).value_or(QString());
    ASSERT_TRUE(QRegularExpression(u"^\\d{6}$"_s).match(code).hasMatch()) << code.toStdString();

    // The code is not known beforehand, so the wrong guess is chosen to differ from it: "000000"
    // normally, "111111" when the code itself is "000000".
    const QString wrong = code == u"000000"_s ? u"111111"_s : u"000000"_s;
    const auto verify = [&](const QString& text) {
        return call("POST", u"/auth/verify-email"_s, {{u"email"_s, u"new@tavik.test"_s}, {u"code"_s, text}});
    };
    // The two checks send two separate wrong guesses. The right code must still work after them;
    // it takes five to use a code up, as CodesRunOutWithTimeGuessesAndHaste shows.
    EXPECT_EQ(verify(wrong).status, 400);
    EXPECT_EQ(errorCode(verify(wrong)), u"INVALID_CODE"_s);
    const Reply verified = verify(code);
    ASSERT_EQ(verified.status, 200);
    const QString token = json(verified).value(u"token"_s).toString();
    EXPECT_GE(token.size(), 32);
    EXPECT_EQ(verify(code).status, 400) << "a code is used up by the sign-in it gave";

    const QJsonObject user = json(call("GET", u"/user/profile"_s, {}, token)).value(u"user"_s).toObject();
    // QJsonValue has one type for numbers, so isDouble() here means that the id is sent as a
    // number and not as a text.
    EXPECT_TRUE(user.value(u"id"_s).isDouble());
    EXPECT_EQ(user.value(u"email"_s), QJsonValue(u"new@tavik.test"_s));
    EXPECT_EQ(user.value(u"subscription_status"_s), QJsonValue(u"trial"_s));
    EXPECT_EQ(user.value(u"has_password"_s), QJsonValue(true));
    EXPECT_TRUE(apiDateForm.match(user.value(u"subscription_expires_at"_s).toString()).hasMatch());
    EXPECT_TRUE(apiDateForm.match(user.value(u"created_at"_s).toString()).hasMatch());
    // The moment can be compared exactly because the account is created on the test's own clock,
    // which nothing in this test advances.
    EXPECT_EQ(user.value(u"created_at"_s), QJsonValue(u"2026-01-01T00:00:00.000+0000"_s));

    const Reply login
        = call("POST", u"/auth/login"_s, {{u"email"_s, u"new@tavik.test"_s}, {u"password"_s, u"correct horse"_s}});
    EXPECT_EQ(login.status, 200);
    // Signing in with the password must give a token of its own, not hand out again the one that
    // the code gave.
    EXPECT_NE(json(login).value(u"token"_s).toString(), token);
}

TEST_F(ServiceTest, RefusesInTheServicesErrorShape)
{
    const QString token = signUp(u"a@tavik.test"_s);
    // One refused request and the answer expected for it. An empty token stands for a call without
    // a sign-in, and what is printed only when a check fails, to tell the rows apart.
    struct Case {
        const char* what;
        QByteArray method;
        QString path;
        QJsonObject body;
        QString token;
        int status;
        QString code;
    };
    // 70 * 1024 is 71680 characters, so the JSON body around it is larger still. Its row carries a
    // good token, so that the refusal is about the size and not about the sign-in.
    const QString huge(qsizetype(70) * 1024, u'x');
    // The first two rows expect the same status and code, so the reply does not tell whether an
    // address has an account. In the other rows one thing is wrong at a time, such as a password
    // that is too short with an address that is well formed.
    const QList<Case> cases {
        {"wrong password", "POST", u"/auth/login"_s,
            {{u"email"_s, u"a@tavik.test"_s}, {u"password"_s, u"wrong pass"_s}}, {}, 401, u"INVALID_CREDENTIALS"_s},
        {"unknown address", "POST", u"/auth/login"_s,
            {{u"email"_s, u"b@tavik.test"_s}, {u"password"_s, u"whatever1"_s}}, {}, 401, u"INVALID_CREDENTIALS"_s},
        {"no token", "GET", u"/user/profile"_s, {}, {}, 401, u"UNAUTHORIZED"_s},
        {"bad token", "GET", u"/servers/available?lang=en"_s, {}, u"forged"_s, 401, u"UNAUTHORIZED"_s},
        {"short password", "POST", u"/auth/register"_s, {{u"email"_s, u"c@tavik.test"_s}, {u"password"_s, u"short"_s}},
            {}, 400, u"WEAK_PASSWORD"_s},
        {"not an address", "POST", u"/auth/register"_s, {{u"email"_s, u"c@"_s}, {u"password"_s, u"long enough"_s}}, {},
            400, u"INVALID_EMAIL"_s},
        {"a number for a text", "POST", u"/auth/login"_s, {{u"email"_s, 5}, {u"password"_s, u"x"_s}}, {}, 400,
            u"VALIDATION_ERROR"_s},
        {"taken address", "POST", u"/auth/register"_s,
            {{u"email"_s, u"a@tavik.test"_s}, {u"password"_s, u"long enough"_s}}, {}, 422, u"EMAIL_TAKEN"_s},
        {"too large", "POST", u"/user/support/messages"_s, {{u"content"_s, huge}}, token, 413, u"PAYLOAD_TOO_LARGE"_s},
        {"wrong current password", "POST", u"/auth/change-password"_s,
            {{u"currentPassword"_s, u"not it at all"_s}, {u"newPassword"_s, u"new password"_s}}, token, 400,
            u"WRONG_PASSWORD"_s},
        {"unknown passkey", "DELETE", u"/auth/passkey/7"_s, {}, token, 404, u"NOT_FOUND"_s},
        {"unknown endpoint", "GET", u"/nothing/here"_s, {}, {}, 404, u"NOT_FOUND"_s},
    };
    for (const Case& each : cases) {
        const Reply reply = call(each.method, each.path, each.body, each.token);
        EXPECT_EQ(reply.status, each.status) << each.what;
        EXPECT_EQ(errorCode(reply), each.code) << each.what;
    }

    // Built by hand because call() takes its body as a QJsonObject, which cannot express broken
    // JSON. This body stops right after the colon, where a value should follow.
    Request notJson;
    notJson.method = "POST";
    notJson.url = api(u"/auth/login"_s);
    notJson.body = "{\"email\": ";
    EXPECT_EQ(errorCode(service.handle(notJson)), u"INVALID_JSON"_s);
    EXPECT_EQ(service.handle(notJson).status, 400);
}

TEST_F(ServiceTest, SubscriptionStateDecidesAccess)
{
    // The expired account is not made here but comes with the service, which also tells its
    // password. Without one the sign-in would give no token, and the assertion below would stop
    // the test.
    const QString password = service.accounts().seededPassword(u"expired@tavik.test"_s).value_or(QString());
    const QString expired
        = json(call("POST", u"/auth/login"_s, {{u"email"_s, u"expired@tavik.test"_s}, {u"password"_s, password}}))
              .value(u"token"_s)
              .toString();
    ASSERT_FALSE(expired.isEmpty());
    // An expired subscription does not lock the person out: the sign-in above and the profile
    // below still work, and the subscription is what answers 403.
    const Reply refused = call("GET", u"/user/subscription"_s, {}, expired);
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(errorCode(refused), u"SUBSCRIPTION_EXPIRED"_s);
    const QJsonObject user = json(call("GET", u"/user/profile"_s, {}, expired)).value(u"user"_s).toObject();
    EXPECT_EQ(user.value(u"subscription_status"_s), QJsonValue(u"expired"_s));
    EXPECT_FALSE(user.contains(u"subscription_expires_at"_s)) << "a date would read as a subscription";

    // A trial runs out on the service's clock like any subscription.
    const QString trial = signUp(u"t@tavik.test"_s);
    EXPECT_EQ(call("GET", u"/user/subscription"_s, {}, trial).status, 200);
    // 24 * 3 + 1 is 73 hours, one hour past three days. The token must outlive the trial, since
    // the error expected is SUBSCRIPTION_EXPIRED and not UNAUTHORIZED.
    clock.advance(std::chrono::hours(24 * 3 + 1));
    EXPECT_EQ(errorCode(call("GET", u"/user/subscription"_s, {}, trial)), u"SUBSCRIPTION_EXPIRED"_s);

    // The trial is already over at this point, so the block is checked on the profile, which an
    // expired account may still read. On the subscription the refusal could come from either
    // cause.
    service.accounts().setBlocked(u"t@tavik.test"_s, true);
    EXPECT_EQ(errorCode(call("GET", u"/user/profile"_s, {}, trial)), u"USER_BLOCKED"_s);
}

// Goes through three limits in turn: asking again too soon, waiting too long and guessing too
// often. The resent code can be obtained only after the clock has moved.
TEST_F(ServiceTest, CodesRunOutWithTimeGuessesAndHaste)
{
    call("POST", u"/auth/register"_s, {{u"email"_s, u"a@tavik.test"_s}, {u"password"_s, u"correct horse"_s}});
    const QString first = service.lastCodeFor(u"a@tavik.test"_s).value_or(QString());
    // Asked at the very moment of the registration, with the clock standing still. The refusal
    // must also leave the first code in place, or the one already sent would stop working.
    const Reply tooSoon = call("POST", u"/auth/resend-code"_s, {{u"email"_s, u"a@tavik.test"_s}});
    EXPECT_EQ(tooSoon.status, 429);
    EXPECT_EQ(service.lastCodeFor(u"a@tavik.test"_s), first);

    // Sixteen minutes do two things: they take the first code past its life, and they end the wait
    // before another may be sent.
    clock.advance(16min);
    const auto verify = [&](const QString& code) {
        return call("POST", u"/auth/verify-email"_s, {{u"email"_s, u"a@tavik.test"_s}, {u"code"_s, code}});
    };
    EXPECT_EQ(errorCode(verify(first)), u"CODE_EXPIRED"_s);

    EXPECT_EQ(call("POST", u"/auth/resend-code"_s, {{u"email"_s, u"a@tavik.test"_s}}).status, 200);
    const QString second = service.lastCodeFor(u"a@tavik.test"_s).value_or(QString());
    // Chosen like the wrong guess of the first test, so that it can't hit the real code by chance.
    const QString wrong = second == u"999999"_s ? u"888888"_s : u"999999"_s;
    // Guesses one to four answer 400 and the fifth answers 429. The right code then fails as
    // CODE_EXPIRED although the clock has not moved since it was sent, so it is the guesses that
    // ended it.
    for (int attempt = 0; attempt < 4; ++attempt)
        EXPECT_EQ(verify(wrong).status, 400) << attempt;
    EXPECT_EQ(verify(wrong).status, 429) << "the fifth wrong guess uses the code up";
    EXPECT_EQ(errorCode(verify(second)), u"CODE_EXPIRED"_s);
}

TEST_F(ServiceTest, KeepsOnlySaltedHashesOfPasswords)
{
    // Both accounts get the same password on purpose: with one shared salt, or none, their hashes
    // would be equal and the last check would fail.
    signUp(u"a@tavik.test"_s, u"same password"_s);
    signUp(u"b@tavik.test"_s, u"same password"_s);
    // Both pointers are taken after the second sign-up, so that no account is added while they are
    // held. They are null for an unknown address, hence the assertion before they are read.
    const Account* a = service.accounts().byEmail(u"a@tavik.test"_s);
    const Account* b = service.accounts().byEmail(u"b@tavik.test"_s);
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a->passwordHash.contains("same password"));
    EXPECT_NE(a->salt, b->salt);
    EXPECT_NE(a->passwordHash, b->passwordHash);
}

TEST_F(ServiceTest, BrowserAndTelegramCodesSignInOnceConfirmed)
{
    signUp(u"a@tavik.test"_s);
    const QString device = json(call("GET", u"/auth/device/code"_s)).value(u"code"_s).toString();
    const QString telegram = json(call("GET", u"/auth/telegram/code"_s)).value(u"code"_s).toString();
    const auto check = [&](const QString& path) { return json(call("GET", path)); };
    // The two checks report waiting differently: the browser's has the status "pending", while
    // Telegram's is read through success being false.
    EXPECT_EQ(check(u"/auth/device/check/"_s + device).value(u"status"_s), QJsonValue(u"pending"_s));
    EXPECT_EQ(check(u"/auth/telegram/check/"_s + telegram).value(u"success"_s), QJsonValue(false));

    // An address without an account is turned down and must not spend the code, because the next
    // line confirms the same one.
    EXPECT_FALSE(service.accounts().confirmDeviceCode(device, u"nobody@tavik.test"_s));
    EXPECT_TRUE(service.accounts().confirmDeviceCode(device, u"a@tavik.test"_s));
    EXPECT_TRUE(service.accounts().confirmTelegramLogin(telegram, u"rabbit"_s));
    // The first check after the confirmation carries the token and uses the code up, so the reply
    // is kept and examined rather than asked for again. The same check further down answers
    // "expired".
    const QJsonObject byDevice = check(u"/auth/device/check/"_s + device);
    EXPECT_EQ(byDevice.value(u"success"_s), QJsonValue(true));
    EXPECT_FALSE(byDevice.value(u"token"_s).toString().isEmpty());
    const QJsonObject byTelegram = check(u"/auth/telegram/check/"_s + telegram);
    EXPECT_EQ(byTelegram.value(u"user"_s).toObject().value(u"telegram_username"_s), QJsonValue(u"rabbit"_s));
    EXPECT_EQ(check(u"/auth/device/check/"_s + device).value(u"status"_s), QJsonValue(u"expired"_s));

    // A fresh code is needed, as the first is spent. After eleven minutes it can't be confirmed,
    // and its check answers "expired" just as for a used one.
    const QString late = json(call("GET", u"/auth/device/code"_s)).value(u"code"_s).toString();
    clock.advance(11min);
    EXPECT_FALSE(service.accounts().confirmDeviceCode(late, u"a@tavik.test"_s));
    EXPECT_EQ(check(u"/auth/device/check/"_s + late).value(u"status"_s), QJsonValue(u"expired"_s));
}

// The pages a person answers elsewhere: each confirms only with the right answer, and the provider's code goes back
// only to the application and is good once, for the verifier it was asked with.
TEST_F(ServiceTest, SignInPagesConfirmOnlyWithTheRightAnswers)
{
    signUp(u"a@tavik.test"_s);
    // Takes a full address and a ready form body, since these pages lie on hosts and paths outside
    // the JSON interface that call() serves. The caller has to percent-encode the values.
    const auto post = [this](const QString& url, const QByteArray& form) {
        Request request;
        request.method = "POST";
        request.url = QUrl(url);
        request.body = form;
        return service.handle(request);
    };
    const QString device = json(call("GET", u"/auth/device/code"_s)).value(u"code"_s).toString();
    // Encoded so that a character with a meaning in forms, such as "+" or "&", would reach the
    // page unchanged.
    const QByteArray code = QUrl::toPercentEncoding(device);
    // A wrong password answers 403 and leaves the code pending, so that the same code can be
    // confirmed by the next try. There the "+" stands for a space: "correct+horse" is read as
    // "correct horse".
    EXPECT_EQ(
        post(u"https://tavik.test/device"_s, "code=" + code + "&email=a%40tavik.test&password=wrong").status, 403);
    EXPECT_EQ(json(call("GET", u"/auth/device/check/"_s + device)).value(u"status"_s), QJsonValue(u"pending"_s));
    EXPECT_EQ(
        post(u"https://tavik.test/device"_s, "code=" + code + "&email=a%40tavik.test&password=correct+horse").status,
        200);
    EXPECT_EQ(json(call("GET", u"/auth/device/check/"_s + device)).value(u"success"_s), QJsonValue(true));

    const QByteArray verifier = "a-verifier-of-enough-length-for-the-test-0123456789";
    // The S256 challenge of PKCE: the SHA-256 of the verifier in the URL form of Base64 without
    // padding, 43 characters for the 32 bytes. The "=" left at the end would break both the form
    // and the comparison.
    const QByteArray challenge = QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                     .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const QByteArray client = "client_id=tavik-desktop.google.tavik.test";
    // Ends in an open "redirect_uri=", so each caller must append an encoded address as the last
    // thing.
    const QByteArray request = "response_type=code&" + client + "&state=s1&nonce=n1&code_challenge=" + challenge
        + "&code_challenge_method=S256&email=g%40tavik.test&decision=allow&redirect_uri=";
    const QByteArray loopback = "http%3A%2F%2F127.0.0.1%3A48123%2F";
    // Google takes a desktop client back to a loopback address only: no other host, no application scheme.
    for (const QByteArray& redirect :
        {QByteArray("https%3A%2F%2Fevil.test%2F"), QByteArray("tavikvpnapp%3A%2F%2Foauth%2Fgoogle"),
            QByteArray("http%3A%2F%2F127.0.0.1%2F"), QByteArray("http%3A%2F%2F127.0.0.2%3A48123%2F")})
        EXPECT_EQ(post(u"https://accounts.tavik.test/google/authorize"_s, request + redirect).status, 400)
            << redirect.toStdString();
    EXPECT_EQ(post(u"https://accounts.tavik.test/google/authorize"_s, request + "http%3A%2F%2F%5B%3A%3A1%5D%3A48123%2F")
                  .status,
        302);
    // Asks for a new code at each call, because an exchange can spend the one before it. The state
    // must come back as it was sent; a reply without a Location gives an empty query and fails
    // there.
    const auto codeFor = [&] {
        const Reply allowed = post(u"https://accounts.tavik.test/google/authorize"_s, request + loopback);
        EXPECT_EQ(allowed.status, 302);
        const QUrlQuery back(QUrl::fromEncoded(allowed.header("Location").value_or(QByteArray())));
        EXPECT_EQ(back.queryItemValue(u"state"_s), u"s1"_s);
        return back.queryItemValue(u"code"_s).toLatin1();
    };
    // Repeats the redirect address that the code was asked with. The secret is kept apart from it,
    // so that the exchanges without one, or with a wrong one, can be put together from the same
    // text.
    const QByteArray exchange = "grant_type=authorization_code&redirect_uri=" + loopback + "&" + client;
    const QByteArray secret = "&client_secret=tavik-desktop-secret.google.tavik.test";
    // Without the client's secret, or with another, no code is taken, PKCE or not.
    for (const QByteArray& wrong : {QByteArray(), QByteArray("&client_secret=guess")})
        EXPECT_EQ(post(u"https://accounts.tavik.test/google/token"_s,
                      exchange + wrong + "&code=" + codeFor() + "&code_verifier=" + verifier)
                      .status,
            401);
    // Held in a variable because it is tried twice: first with the wrong verifier "x", then with
    // the right one. The failed try has already spent it, so the second fails too.
    const QByteArray used = codeFor();
    EXPECT_EQ(
        post(u"https://accounts.tavik.test/google/token"_s, exchange + secret + "&code=" + used + "&code_verifier=x")
            .status,
        400);
    EXPECT_EQ(post(u"https://accounts.tavik.test/google/token"_s,
                  exchange + secret + "&code=" + used + "&code_verifier=" + verifier)
                  .status,
        400)
        << "a code is good once, whatever became of it";

    const Reply token = post(u"https://accounts.tavik.test/google/token"_s,
        exchange + secret + "&code=" + codeFor() + "&code_verifier=" + verifier);
    ASSERT_EQ(token.status, 200);
    // The token has three parts with dots between them, and section 1 is the middle one, which
    // holds the claims. They are only read here; the signature is not checked in this test.
    const QString idToken = json(token).value(u"id_token"_s).toString();
    const QJsonObject claims = QJsonDocument::fromJson(
        QByteArray::fromBase64(idToken.section(u'.', 1, 1).toLatin1(), QByteArray::Base64UrlEncoding))
                                   .object();
    EXPECT_EQ(claims.value(u"nonce"_s), QJsonValue(u"n1"_s));
    EXPECT_EQ(claims.value(u"aud"_s), QJsonValue(u"tavik-desktop.google.tavik.test"_s));
    EXPECT_FALSE(claims.contains(u"given_name"_s)) << "the names are the userinfo endpoint's";
    // The names are asked for with the access token in the header. The sub must equal that of the
    // ID token, as it is what ties the two answers to one person.
    Request userinfo;
    userinfo.url = QUrl(u"https://accounts.tavik.test/google/userinfo"_s);
    userinfo.headers.append({"Authorization", "Bearer " + json(token).value(u"access_token"_s).toString().toLatin1()});
    const QJsonObject names = json(service.handle(userinfo));
    EXPECT_EQ(names.value(u"sub"_s), claims.value(u"sub"_s));
    EXPECT_EQ(names.value(u"given_name"_s), QJsonValue(u"g"_s));
    // The same ID token is sent twice: the first signs in, the second is refused, so a token that
    // has been seen once can't be played again.
    EXPECT_EQ(call("POST", u"/auth/google"_s, {{u"id_token"_s, idToken}}).status, 200);
    EXPECT_EQ(call("POST", u"/auth/google"_s, {{u"id_token"_s, idToken}}).status, 401) << "and its token once";
}

// The stand-in Apple posts its answer to the service's one registered page, which posts it on to the application's
// loopback port that leads the state; neither takes an answer in a link.
TEST_F(ServiceTest, AppleAnswersByFormThroughTheServicesPage)
{
    const auto post = [this](const QString& url, const QByteArray& form) {
        Request request;
        request.method = "POST";
        request.url = QUrl(url);
        request.body = form;
        return service.handle(request);
    };
    // The state carries the application's port ahead of the dot: "48123.s1" means port 48123, and
    // the service's page later takes the address to post to from it.
    const QByteArray request = "response_type=code+id_token&client_id=test.tavik.vpn.signin&state=48123.s1&nonce=n1"
                               "&scope=name+email&email=a%40tavik.test&decision=allow";
    const QByteArray registered = "&redirect_uri=https%3A%2F%2Ftavik.test%2Fauth%2Fapple%2Freturn";
    // The three refusals are a request that does not ask for form_post, one that names the
    // loopback address directly, and one with the registered path on another host.
    for (const QByteArray& refused :
        {request + registered, request + "&response_mode=form_post&redirect_uri=http%3A%2F%2F127.0.0.1%3A48123%2F",
            request + "&response_mode=form_post&redirect_uri=https%3A%2F%2Fevil.test%2Fauth%2Fapple%2Freturn"})
        EXPECT_EQ(post(u"https://accounts.tavik.test/apple/authorize"_s, refused).status, 400) << refused.toStdString();
    // Apple's answer is expected as a page with status 200 that holds a form, not as a redirect,
    // so the fields are read out of its body.
    const Reply answered
        = post(u"https://accounts.tavik.test/apple/authorize"_s, request + "&response_mode=form_post" + registered);
    ASSERT_EQ(answered.status, 200);
    const auto toService = tavik::test::postedForm(answered.body);
    ASSERT_TRUE(toService);
    EXPECT_EQ(toService->action, QUrl(u"https://tavik.test/auth/apple/return"_s));
    EXPECT_FALSE(toService->value(u"id_token"_s).isEmpty());

    // Posts the form's own address and fields, as a browser would. The second page is thus tested
    // with what the first one really produced.
    const Reply handedOn = post(toService->action.toString(), toService->body());
    ASSERT_EQ(handedOn.status, 200);
    const auto toApplication = tavik::test::postedForm(handedOn.body);
    ASSERT_TRUE(toApplication);
    // The port comes from the state alone: 48123 is taken from "48123.s1", while the whole state
    // is passed on unchanged for the application to compare.
    EXPECT_EQ(toApplication->action, QUrl(u"http://127.0.0.1:48123/"_s));
    EXPECT_EQ(toApplication->value(u"state"_s), u"48123.s1"_s);
    EXPECT_EQ(toApplication->value(u"id_token"_s), toService->value(u"id_token"_s));
    EXPECT_TRUE(toApplication->value(u"user"_s).contains(u"firstName"_s));

    // Sends the very same fields in the query instead of the body. The 405 is therefore about the
    // way they arrive, not about their content.
    Request asLink;
    asLink.url = QUrl(u"https://tavik.test/auth/apple/return?"_s + QString::fromLatin1(toService->body()));
    EXPECT_EQ(service.handle(asLink).status, 405);
    // None of these leads with a usable port: "s1" has no port part, 99999 is above the highest
    // port 65535, 0 can't be connected to, and "x" is no number.
    for (const QByteArray& state : {QByteArray("s1"), QByteArray("99999.s1"), QByteArray("0.s1"), QByteArray("x.s1")})
        EXPECT_EQ(post(toService->action.toString(), "id_token=t&state=" + state).status, 400) << state.toStdString();
}

// A real passkey's whole road, with its signatures checked by an independent verifier, is in the sign-in tests; here
// the service refuses what is not one, and answers each challenge once.
TEST_F(ServiceTest, PasskeysNeedARealCredentialAndAnswerOnlyTheirOwnChallenge)
{
    const QString token = signUp(u"a@tavik.test"_s);
    // Builds the client data that a browser would send with a credential: compact JSON with the
    // ceremony's type, the challenge and the origin, in URL-safe Base64.
    const auto clientData = [](const QString& type, const QString& challenge) {
        return base64Url(QJsonDocument(
            QJsonObject {{u"type"_s, type}, {u"challenge"_s, challenge}, {u"origin"_s, u"https://tavik.test"_s}})
                .toJson(QJsonDocument::Compact));
    };
    // Asked for by a signed-in user, since a passkey is added to an existing account. The
    // challenge goes into the client data below, so that the refusal is about the credential and
    // not the challenge.
    const QString registration = json(call("GET", u"/auth/passkey/register/options"_s, {}, token))
                                     .value(u"options"_s)
                                     .toObject()
                                     .value(u"challenge"_s)
                                     .toString();
    // An attestation that names its format and nothing else: no authenticator data, no key.
    const QJsonObject created {{u"id"_s, u"cred-1"_s}, {u"rawId"_s, u"cred-1"_s}, {u"type"_s, u"public-key"_s},
        {u"response"_s,
            QJsonObject {{u"attestationObject"_s, u"oWNmbXRkbm9uZQ"_s},
                {u"clientDataJSON"_s, clientData(u"webauthn.create"_s, registration)}}}};
    EXPECT_EQ(errorCode(call("POST", u"/auth/passkey/register/verify"_s,
                  {{u"credential"_s, created}, {u"name"_s, u"Mac"_s}}, token)),
        u"INVALID_CREDENTIAL"_s);
    // The refusal must leave nothing behind: a half-stored passkey would show in the list.
    EXPECT_TRUE(json(call("GET", u"/auth/passkey/list"_s, {}, token)).value(u"passkeys"_s).toArray().isEmpty());

    const QJsonObject options = json(call("GET", u"/auth/passkey/login/options"_s)).value(u"options"_s).toObject();
    EXPECT_EQ(options.value(u"rp_id"_s), QJsonValue(u"tavik.test"_s));
    // The layout is WebAuthn's: the 32-byte SHA-256 of the relying party's id, then one byte of
    // flags and four of counter. That makes 37 bytes, the shortest form allowed.
    QByteArray authenticatorData = QCryptographicHash::hash("tavik.test", QCryptographicHash::Sha256);
    authenticatorData.append(QByteArray(5, '\x05'));
    // The signature is filler that no key has made. The calls below all expect a refusal, so it
    // never has to verify.
    const auto assertion = [&](const QString& challenge, const QString& id) {
        return QJsonObject {{u"credential"_s,
            QJsonObject {{u"id"_s, id}, {u"rawId"_s, id}, {u"type"_s, u"public-key"_s},
                {u"response"_s,
                    QJsonObject {{u"authenticatorData"_s, base64Url(authenticatorData)},
                        {u"clientDataJSON"_s, clientData(u"webauthn.get"_s, challenge)}, {u"signature"_s, u"c2ln"_s},
                        {u"userHandle"_s, u""_s}}}}}};
    };
    const QString challenge = options.value(u"challenge"_s).toString();
    // UNKNOWN_CREDENTIAL shows that the challenge itself was accepted and the lookup of "cred-1"
    // failed. Even a failed answer spends the challenge, so the identical request after it gets
    // INVALID_CHALLENGE.
    EXPECT_EQ(errorCode(call("POST", u"/auth/passkey/login/verify"_s, assertion(challenge, u"cred-1"_s))),
        u"UNKNOWN_CREDENTIAL"_s);
    EXPECT_EQ(errorCode(call("POST", u"/auth/passkey/login/verify"_s, assertion(challenge, u"cred-1"_s))),
        u"INVALID_CHALLENGE"_s)
        << "a challenge is answered once";
    EXPECT_EQ(errorCode(call("POST", u"/auth/passkey/login/verify"_s, assertion(registration, u"cred-1"_s))),
        u"INVALID_CHALLENGE"_s);
}
