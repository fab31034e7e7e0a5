/*
 * Checks what the client's named calls send and how they read replies that are odd, incomplete or
 * refused. Some calls throw an APIError, while the carrier question, the downloads and the
 * subscription feeds turn a failure into an empty result. Replies are scripted by host, since the
 * feeds and the provider lookup go to hosts other than the API's. The tests then read the last
 * request, the keychain or the log to see what the call left behind.
 */
#include "APIClientFixture.h"

#include <QJsonArray>

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;
using Kind = APIError::Kind;

namespace {

class Endpoints : public APIClientTest {
protected:
    static constexpr const char* methods
        = R"({"success":true,"methods":{"password":true,"google":true,"apple":false,"passkeys":1,"telegram":0}})";
};

} // namespace

TEST_F(Endpoints, ASignInStoresItsTokenAndSaysWhenTheKeychainRefusedIt)
{
    // The token is stored although success is false: what counts is that the reply has one.
    answer(200, R"({"success":false,"token":"tok-2"})");
    const auto stored = call(api.login(u"a@tavik.test"_s, u"secret"_s));
    EXPECT_EQ(stored.token, TokenStorage::stored);
    EXPECT_EQ(keychain.read(KeychainManager::kAuthToken), u"tok-2"_s);
    EXPECT_FALSE(lastRequest().header("Authorization"));
    EXPECT_EQ(lastBody().value(u"device_id"_s).toString(), identity.currentHWID());

    answer(200, R"({"success":true,"needsVerification":true,"email":"a@tavik.test"})");
    EXPECT_EQ(call(api.login(u"a@tavik.test"_s, u"secret"_s)).token, TokenStorage::notGiven);
    EXPECT_EQ(keychain.read(KeychainManager::kAuthToken), u"tok-2"_s) << "a reply without a token keeps the old one";

    // The reply is good but the store takes nothing new. That comes back as a value beside the
    // reply and not as an error.
    keychainStore.refuseAdds = true;
    answer(200, R"({"success":true,"token":"tok-3"})");
    EXPECT_EQ(call(api.verifyEmail(u"a@tavik.test"_s, u"123456"_s)).token, TokenStorage::refused);
}

TEST_F(Endpoints, AccountRequestsCarryTheBodiesTheServiceExpects)
{
    signIn();
    answer(200, methods);
    // The provider name is compared with its case: apple sends identity_token, while Apple sends
    // id_token.
    call(api.linkProvider(u"apple"_s, u"A"_s));
    EXPECT_EQ(lastBody().keys(), QStringList {u"identity_token"_s});
    call(api.linkProvider(u"Apple"_s, u"A"_s));
    EXPECT_EQ(lastBody().keys(), QStringList {u"id_token"_s});

    answer(200, R"({"success":true,"message":"ok"})");
    // An optional value that is not given is left out of the body and not sent as null.
    call(api.requestEmailChange(u"b@tavik.test"_s, std::nullopt));
    EXPECT_EQ(lastBody().keys(), QStringList {u"newEmail"_s});
    call(api.changePassword(u"old"_s, u"new"_s));
    // keys() lists names in alphabetical order, so the expected lists are written that way.
    EXPECT_EQ(lastBody().keys(), (QStringList {u"currentPassword"_s, u"newPassword"_s}));
    call(api.deletePasskey(42));
    EXPECT_EQ(lastRequest().method, "DELETE");
    EXPECT_EQ(lastRequest().url.path(), u"/api/v2/auth/passkey/42"_s);
    EXPECT_FALSE(lastRequest().body);

    answer(200, R"({"success":true,"code":"X"})");
    call(api.telegramLinkCode());
    // An empty JSON object, unlike the delete above, which has no body at all.
    EXPECT_EQ(lastRequest().body, "{}");
    answer(200, R"({"success":true,"config":{"uuid":"u"}})");
    call(api.generateKey(std::nullopt));
    EXPECT_EQ(lastBody().keys(), QStringList {u"device_id"_s});
    call(api.generateKey(u"7"_s));
    EXPECT_EQ(lastBody().keys(), (QStringList {u"device_id"_s, u"server_id"_s}));
}

TEST_F(Endpoints, SignInMethodsMustBeInTheReply)
{
    signIn();
    // A reply that decodes but lacks the methods is a serverError with the client's own text, not
    // a decodingError. The second reply shows the reverse: methods without success are enough.
    answer(200, R"({"success":true})");
    const APIError error = failure(api.fetchSignInMethods());
    EXPECT_EQ(error.kind(), Kind::serverError);
    EXPECT_EQ(error.message(), u"Сервер не вернул способы входа"_s);
    answer(200, R"({"methods":{"password":true,"google":false,"apple":false,"passkeys":0,"telegram":2}})");
    EXPECT_EQ(call(api.fetchSignInMethods()).telegram, 2);
}

TEST_F(Endpoints, TheCarrierQuestionNeverFails)
{
    // Without a token the answer is simply empty, where the server list would fail with noToken.
    EXPECT_EQ(call(api.networkWhoami(u"wifi"_s)), std::nullopt);
    EXPECT_TRUE(http.sent.isEmpty()) << "no token, nothing sent";
    signIn();
    // A null document, a missing carrier and a 500 all give no carrier, and an unknown key beside
    // the carrier is ignored. The optional types are written out because the elements of the list
    // must share one type.
    for (const auto& [status, body, carrier] : {std::tuple {200, "null", std::optional<QString>()},
             std::tuple {200, R"({"success":true})", std::optional<QString>()},
             std::tuple {500, "oops", std::optional<QString>()},
             std::tuple {200, R"({"success":true,"carrier":"Beeline","internal":1})", std::optional(u"Beeline"_s)}}) {
        answer(status, body);
        EXPECT_EQ(call(api.networkWhoami(u"cellular"_s)), carrier) << body;
    }
    EXPECT_EQ(lastRequest().url.query(), u"network_type=cellular"_s);
}

TEST_F(Endpoints, TheVersionCheckAsksInTheFirstPreferredLanguageWithoutTheToken)
{
    signIn();
    // Above 4,294,967,295, the largest unsigned 32-bit number, so the size has to be read as a
    // 64-bit value.
    answer(200, R"({"success":true,"updateRequired":false,"updateAvailable":true,"size":5000000000})");
    // The language decides and not the region: Russian in Kazakhstan gives ru and English in
    // Russia gives en. Ukrainian falls back to en.
    for (const auto& [locale, language] : {std::pair {QLocale(QLocale::Russian, QLocale::Kazakhstan), "ru"},
             std::pair {QLocale(QLocale::Ukrainian), "en"},
             std::pair {QLocale(QLocale::English, QLocale::Russia), "en"}}) {
        device.systemLocale = locale;
        EXPECT_EQ(call(api.checkVersion()).size, 5000000000LL);
        EXPECT_EQ(lastRequest().url.query(),
            u"version=2.4.1&build=87&platform=macos&lang="_s + QString::fromLatin1(language));
        EXPECT_FALSE(lastRequest().header("Authorization"));
    }
}

TEST_F(Endpoints, PlansAreRetriedWithoutAStaleTokenAndTheRetryIsLogged)
{
    signIn();
    // Played in order: the request with the token gets the 401, the retry without it gets the 200.
    // The plans therefore count as fetched without the token.
    http.script(
        u"api.tavik.test"_s, {HttpBehaviour::answer(401, "{}"), HttpBehaviour::answer(200, R"({"success":true})")});
    const auto plans = call(api.fetchPaymentPlans());
    EXPECT_FALSE(plans.fetchedWithToken);
    ASSERT_EQ(http.sent.size(), 2);
    EXPECT_TRUE(http.sent[0].header("Authorization"));
    EXPECT_FALSE(http.sent[1].header("Authorization"));
    EXPECT_TRUE(keychain.read(KeychainManager::kAuthToken)) << "a 401 with the token does not sign out";
    const auto entries = log.readEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().msg, u"Plans: request with token failed (401), retrying without token"_s);

    keychain.remove(KeychainManager::kAuthToken);
    // Emptied so that the count below covers this call alone. With no token there is nothing to
    // retry without, so one request goes out and the log stays at one entry.
    http.sent.clear();
    answer(200, R"({"success":true,"plans":[]})");
    EXPECT_FALSE(call(api.fetchPaymentPlans()).fetchedWithToken);
    EXPECT_EQ(http.sent.size(), 1);
    EXPECT_EQ(log.readEntries().size(), 1);
}

TEST_F(Endpoints, TheLinkFeedKeepsShareLinksInWhateverFormTheyCome)
{
    const QString address = u"https://tavik.test/sub/abc"_s;
    struct Case {
        QByteArray body;
        QStringList links;
    };
    // The first two rows are in encoded form. The first has 14 characters, so padding to a
    // multiple of four may be missing, but a line break inside, as in the last row, leaves no
    // links. In plain text, blank lines, comments and other schemes are dropped and surrounding
    // space is trimmed. The hysteria2 and hy2 schemes also match with capitals, vless and trojan
    // only in lower case.
    for (const auto& [body, links] : {
             Case {"dmxlc3M6Ly9hYg", {u"vless://ab"_s}},
             Case {"dmxlc3M6Ly94Cmh5MjovL3k", {u"vless://x"_s, u"hy2://y"_s}},
             Case {"\n# comment\n  vless://x  \nss://y\n", {u"vless://x"_s}},
             Case {"HYSTERIA2://h\r\nHy2://h\r\nVLESS://h\r\nTrojan://h\r\ntrojan://t",
                 {u"HYSTERIA2://h"_s, u"Hy2://h"_s, u"trojan://t"_s}},
             Case {"dmxlc3M6\nLy9hYg", {}},
         }) {
        http.script(u"tavik.test"_s, {HttpBehaviour::answer(200, body)});
        EXPECT_EQ(call(api.fetchSubscriptionLinks(address)), links) << body.constData();
    }
    const HttpRequest& sent = lastRequest();
    EXPECT_EQ(sent.header("X-HWID"), identity.currentHWID().toUtf8());
    EXPECT_EQ(sent.header("X-Device-OS"), "macOS");
    EXPECT_EQ(sent.header("X-Ver-OS"), "14.5.1");
    EXPECT_FALSE(sent.header("X-Tavik-Format"));
    EXPECT_FALSE(sent.header("Authorization"));

    // The body holds a link that would otherwise be kept, so the empty list comes from the status.
    http.script(u"tavik.test"_s, {HttpBehaviour::answer(404, "vless://x")});
    EXPECT_TRUE(call(api.fetchSubscriptionLinks(address)).isEmpty());
    const qsizetype sentBefore = http.sent.size();
    EXPECT_TRUE(call(api.fetchSubscriptionLinks(u"http://tavik.test/sub/abc"_s)).isEmpty());
    EXPECT_EQ(http.sent.size(), sentBefore) << "a subscription address is fetched only over https";
}

TEST_F(Endpoints, TheConfigurationFeedTakesEachServersOwnConfiguration)
{
    const QByteArray feed = R"([
        {"remarks":"Auto","routing":{"balancers":[{"tag":"b"}]},"outbounds":[{"tag":"proxy","protocol":"vless",
            "settings":{"vnext":[{"address":"a.tavik.test","port":443}]}}]},
        {"remarks":"🇩🇪 Frankfurt","routing":{"balancers":[{"tag":"b"}]},"outbounds":[{"tag":"proxy",
            "settings":{"vnext":[{"address":"de.tavik.test"}]}}]},
        {"outbounds":[{"tag":"direct","protocol":"freedom"},{"protocol":"hysteria","settings":{"address":"h","port":8443}}]},
        {"remarks":"","outbounds":[{"tag":"proxy","settings":{"vnext":[{"address":"x","port":"443"}]}}]},
        {"remarks":"broken","outbounds":[{"tag":"proxy"}]}
    ])";
    http.script(u"tavik.test"_s, {HttpBehaviour::answer(200, feed)});
    const auto result = call(api.fetchXrayConfigs(u"https://tavik.test/sub/abc"_s));
    ASSERT_TRUE(result);
    // Three of the five entries remain. Auto is left out, and so is the last one, which has no
    // address. A balancer alone is no reason to drop an entry, since Frankfurt has one and stays.
    ASSERT_EQ(result->configs.size(), 3);
    EXPECT_EQ(result->configs[0].host, u"de.tavik.test"_s);
    EXPECT_EQ(result->configs[0].port, 443);
    // An entry without remarks takes its host as its name, while empty remarks stay empty. The
    // host comes from the hysteria outbound, not from the direct one listed before it.
    EXPECT_EQ(result->configs[1].serverName, u"h"_s);
    EXPECT_EQ(result->configs[1].port, 8443);
    EXPECT_EQ(result->configs[2].serverName, u""_s);
    EXPECT_EQ(result->configs[2].port, 443);
    EXPECT_EQ(lastRequest().header("X-Tavik-Format"), "json");

    // These bodies give no result at all, whereas the empty list further down is a result without
    // configurations.
    for (const QByteArray& bad : {QByteArray("[1]"), QByteArray("{}"), QByteArray("nope")}) {
        http.script(u"tavik.test"_s, {HttpBehaviour::answer(200, bad)});
        EXPECT_FALSE(call(api.fetchXrayConfigs(u"https://tavik.test/sub/abc"_s))) << bad.constData();
    }
    http.script(u"tavik.test"_s, {HttpBehaviour::answer(200, "[]")});
    EXPECT_TRUE(call(api.fetchXrayConfigs(u"https://tavik.test/sub/abc"_s)));
}

TEST_F(Endpoints, DownloadsNeedTheTokenAndAPlain200)
{
    EXPECT_FALSE(call(api.fetchAvatar()));
    EXPECT_TRUE(http.sent.isEmpty());
    signIn();
    // A 200 with an empty body gives a value that holds no bytes, while a 204 gives no value. A
    // 401 gives none either and leaves the token in place.
    for (const auto& [status, expected] : {std::pair {200, std::optional(QByteArray())},
             std::pair {204, std::optional<QByteArray>()}, std::pair {401, std::optional<QByteArray>()}}) {
        answer(status, "");
        EXPECT_EQ(call(api.fetchSupportAttachment(42)), expected) << status;
    }
    EXPECT_EQ(lastRequest().url.path(), u"/api/v2/user/support/attachments/42"_s);
    EXPECT_EQ(lastRequest().timeout, std::chrono::seconds(30));
    EXPECT_TRUE(keychain.read(KeychainManager::kAuthToken));
}

TEST_F(Endpoints, TheNetworkProviderIsReadLeniently)
{
    // Missing or misshapen parts become empty text: connection may be a string and the whole reply
    // a list, and the call still succeeds.
    for (const auto& [body, name, country] : {
             std::tuple {R"({"country_code":"DE"})", u""_s, u"DE"_s},
             std::tuple {R"({"country_code":"RU","connection":{"isp":"Rostelecom"}})", u"Rostelecom"_s, u"RU"_s},
             std::tuple {R"({"connection":"x"})", u""_s, u""_s},
             std::tuple {R"(["RU"])", u""_s, u""_s},
         }) {
        http.script(u"ipinfo.tavik.test"_s, {HttpBehaviour::answer(200, body)});
        const auto provider = call(api.detectISP());
        EXPECT_EQ(provider.name, name) << body;
        EXPECT_EQ(provider.countryCode, country) << body;
    }
    EXPECT_EQ(lastRequest().url.toString(), u"https://ipinfo.tavik.test/?fields=country_code,connection"_s);
}

TEST_F(Endpoints, TheServerListsAskInTheSystemsLanguage)
{
    signIn();
    answer(200, R"({"success":true,"servers":[]})");
    for (const auto& [language, code] : {std::pair {QLocale::Russian, "ru"}, {QLocale::Ukrainian, "en"}}) {
        device.systemLocale = QLocale(language);
        call(api.fetchAvailableServers());
        EXPECT_EQ(lastRequest().url.query(), u"lang="_s + QString::fromLatin1(code));
    }
}
