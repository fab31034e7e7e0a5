// A passkey from the button to the main window and back: made by this machine's software authenticator during a
// passkey sign-up, checked by the stand-in service, then used to sign in again. Each credential that went out is
// checked once more by libfido2, which knows nothing of our code: the self attestation, the assertion's signature
// under the registered key, and flags that claim the user's presence and never a verification.
#include "LoginFixture.h"
#include "base/Localization.h"
#include "platform/linux/SoftwarePasskeyAuthenticator.h"
#include "screens/signin/PasskeyManager.h"
#include "support/RunTask.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <fido.h>
#include <fido/es256.h>
#include <gtest/gtest.h>

namespace tavik::test {
namespace {

using namespace Qt::StringLiterals;
using sandbox::Endpoint;

// The user at the sheet: agrees, or declines, and is counted.
class ScriptedConsent : public PasskeyConsent {
public:
    Task<bool> ask(Request request, std::stop_token) override
    {
        asked.append(request);
        co_return agree;
    }
    bool agree = true;
    QList<Request> asked;
};

QByteArray unBase64Url(const QJsonValue& value)
{
    return QByteArray::fromBase64(value.toString().toLatin1(), QByteArray::Base64UrlEncoding);
}

QByteArray sha256(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

const auto* bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

// The "attStmt" signature and the "authData" of the attestation object our authenticator writes: a map of three
// members in canonical order, whose last item is the authenticator data. libfido2 takes the two apart.
struct Attestation {
    QByteArray authenticatorData;
    QByteArray signature;
};
Attestation splitAttestation(const QByteArray& object)
{
    // {"fmt":"packed","attStmt":{"alg":-7,"sig":h'…'},"authData":h'…'}; each byte string has a one- or two-byte
    // length after its head.
    const auto byteStringAfter = [&object](const QByteArray& key) {
        const qsizetype found = object.indexOf(key);
        if (found < 0 || found + key.size() + 3 > object.size())
            return QByteArray();
        const qsizetype at = found + key.size();
        const auto head = quint8(object[at]);
        if (head == 0x58)
            return object.mid(at + 2, quint8(object[at + 1]));
        if (head == 0x59)
            return object.mid(at + 3, (qsizetype(quint8(object[at + 1])) << 8) | quint8(object[at + 2]));
        return object.mid(at + 1, head & 0x1f);
    };
    return {byteStringAfter(QByteArrayLiteral("hauthData")), byteStringAfter(QByteArrayLiteral("csig"))};
}

struct PasskeyCeremony : testing::Test, LoginSurroundings {
    LoginModel::Services realServices()
    {
        LoginModel::Services services = this->services();
        return {services.api, services.keychain, services.identity, services.urls, services.clock, services.preferences,
            authenticator, services.google, services.device};
    }

    QJsonObject lastCredentialSentTo(const QString& path)
    {
        const auto body = service.lastBody(Endpoint {"POST", path});
        return body ? QJsonDocument::fromJson(*body).object().value(u"credential"_s).toObject() : QJsonObject();
    }

    ScriptedConsent consent;
    SoftwarePasskeyAuthenticator authenticator {keychainStore, consent, u"tavik.test"_s};
};

TEST_F(PasskeyCeremony, ASignUpMakesAPasskeyThatSignsInAgainAndLibfido2AgreesWithEveryCredential)
{
    LoginModel signUp(realServices());
    signUp.toggleRegistrationMode();
    signUp.setEmail(u"  keys@tavik.test "_s);
    signUp.startPasskeyFlow();
    ASSERT_TRUE(settle([&] { return signUp.showVerification(); }));
    EXPECT_EQ(signUp.verificationEmail(), u"keys@tavik.test"_s);
    signUp.setVerificationCode(service.lastCodeFor(u"keys@tavik.test"_s).value_or(QString()));
    signUp.confirmVerificationCode();
    ASSERT_TRUE(settle([&] { return signUp.isAuthenticated(); })) << signUp.errorMessage().toStdString();
    ASSERT_EQ(consent.asked.size(), 1);
    EXPECT_EQ(consent.asked[0].kind, PasskeyConsent::Request::Kind::create);
    EXPECT_EQ(consent.asked[0].userName, u"keys@tavik.test"_s);
    ASSERT_EQ(service.accounts().byEmail(u"keys@tavik.test"_s)->passkeys.size(), 1);
    EXPECT_TRUE(service.accounts().byEmail(u"keys@tavik.test"_s)->passkeys[0].name.endsWith(u" · 01.01.2026"_s));

    // The attestation as it went out, verified as a packed self attestation.
    const QJsonObject created = lastCredentialSentTo(u"/auth/passkey/register/verify"_s);
    const QJsonObject createdResponse = created.value(u"response"_s).toObject();
    ASSERT_FALSE(createdResponse.value(u"attestationObject"_s).toString().isEmpty());
    const Attestation attestation = splitAttestation(unBase64Url(createdResponse.value(u"attestationObject"_s)));
    const QByteArray createdClientData = unBase64Url(createdResponse.value(u"clientDataJSON"_s));
    // Byte for byte as WebAuthn writes it, for a relying party that compares the bytes.
    const auto asWritten = [](const QByteArray& type, const QByteArray& clientData) {
        const QByteArray challenge
            = QJsonDocument::fromJson(clientData).object().value(u"challenge"_s).toString().toLatin1();
        return R"({"type":")" + type + R"(","challenge":")" + challenge
            + R"(","origin":"https://tavik.test","crossOrigin":false})";
    };
    EXPECT_EQ(createdClientData, asWritten("webauthn.create", createdClientData));
    fido_init(0);
    fido_cred_t* credential = fido_cred_new();
    ASSERT_EQ(fido_cred_set_type(credential, COSE_ES256), FIDO_OK);
    ASSERT_EQ(fido_cred_set_rp(credential, "tavik.test", nullptr), FIDO_OK);
    const QByteArray createdHash = sha256(createdClientData);
    ASSERT_EQ(fido_cred_set_clientdata_hash(credential, bytes(createdHash), size_t(createdHash.size())), FIDO_OK);
    ASSERT_EQ(fido_cred_set_authdata_raw(
                  credential, bytes(attestation.authenticatorData), size_t(attestation.authenticatorData.size())),
        FIDO_OK);
    ASSERT_EQ(fido_cred_set_fmt(credential, "packed"), FIDO_OK);
    ASSERT_EQ(
        fido_cred_set_sig(credential, bytes(attestation.signature), size_t(attestation.signature.size())), FIDO_OK);
    EXPECT_EQ(fido_cred_verify_self(credential), FIDO_OK);
    EXPECT_EQ(fido_cred_flags(credential) & (CTAP_AUTHDATA_USER_PRESENT | CTAP_AUTHDATA_USER_VERIFIED),
        CTAP_AUTHDATA_USER_PRESENT);
    EXPECT_EQ(unBase64Url(created.value(u"id"_s)),
        QByteArray(
            reinterpret_cast<const char*>(fido_cred_id_ptr(credential)), qsizetype(fido_cred_id_len(credential))));
    es256_pk_t* publicKey = es256_pk_new();
    ASSERT_EQ(
        es256_pk_from_ptr(publicKey, fido_cred_pubkey_ptr(credential), fido_cred_pubkey_len(credential)), FIDO_OK);

    // Signed out, and in again with the passkey alone.
    keychainStore.items.remove(KeychainManager::kAuthToken);
    LoginModel signIn(realServices());
    signIn.startPasskeyFlow();
    ASSERT_TRUE(settle([&] { return signIn.isAuthenticated(); })) << signIn.errorMessage().toStdString();
    EXPECT_EQ(consent.asked.last().kind, PasskeyConsent::Request::Kind::signIn);
    EXPECT_TRUE(keychain.read(KeychainManager::kAuthToken));

    const QJsonObject asserted = lastCredentialSentTo(u"/auth/passkey/login/verify"_s);
    EXPECT_EQ(asserted.value(u"id"_s), created.value(u"id"_s));
    const QJsonObject assertedResponse = asserted.value(u"response"_s).toObject();
    const QByteArray authenticatorData = unBase64Url(assertedResponse.value(u"authenticatorData"_s));
    const QByteArray signature = unBase64Url(assertedResponse.value(u"signature"_s));
    const QByteArray assertedClientData = unBase64Url(assertedResponse.value(u"clientDataJSON"_s));
    EXPECT_EQ(assertedClientData, asWritten("webauthn.get", assertedClientData));
    const QByteArray assertedHash = sha256(assertedClientData);
    fido_assert_t* assertion = fido_assert_new();
    ASSERT_EQ(fido_assert_set_rp(assertion, "tavik.test"), FIDO_OK);
    ASSERT_EQ(fido_assert_set_clientdata_hash(assertion, bytes(assertedHash), size_t(assertedHash.size())), FIDO_OK);
    ASSERT_EQ(fido_assert_set_count(assertion, 1), FIDO_OK);
    ASSERT_EQ(fido_assert_set_authdata_raw(assertion, 0, bytes(authenticatorData), size_t(authenticatorData.size())),
        FIDO_OK);
    ASSERT_EQ(fido_assert_set_sig(assertion, 0, bytes(signature), size_t(signature.size())), FIDO_OK);
    ASSERT_EQ(fido_assert_set_up(assertion, FIDO_OPT_TRUE), FIDO_OK);
    EXPECT_EQ(fido_assert_verify(assertion, 0, COSE_ES256, publicKey), FIDO_OK);
    EXPECT_EQ(fido_assert_flags(assertion, 0) & (CTAP_AUTHDATA_USER_PRESENT | CTAP_AUTHDATA_USER_VERIFIED),
        CTAP_AUTHDATA_USER_PRESENT);
    EXPECT_EQ(fido_assert_sigcount(assertion, 0), 1U);

    // A signature of this assertion under another challenge is not one libfido2 takes.
    const QByteArray otherHash = sha256("another challenge");
    ASSERT_EQ(fido_assert_set_clientdata_hash(assertion, bytes(otherHash), size_t(otherHash.size())), FIDO_OK);
    EXPECT_NE(fido_assert_verify(assertion, 0, COSE_ES256, publicKey), FIDO_OK);

    fido_assert_free(&assertion);
    es256_pk_free(&publicKey);
    fido_cred_free(&credential);
}

TEST_F(PasskeyCeremony, TheAuthenticatorActsForNoOtherPartyAndNotWithoutConsent)
{
    PasskeyManager manager(authenticator);
    const auto failure = [](auto task) -> std::optional<Error> {
        try {
            run(std::move(task));
        } catch (const Error& error) {
            return error;
        }
        return std::nullopt;
    };
    // Another relying party: refused before anyone is asked, and nothing is kept.
    const auto foreign = failure(manager.registerPasskey(u"YWJj"_s, u"example.com"_s, {}, u"dXNlcg"_s, u"u"_s, {}, {}));
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->code(), PasskeyAuthenticator::notHandled);
    EXPECT_TRUE(consent.asked.isEmpty());

    // Declined: the cancellation the screen keeps quiet about, and still nothing kept.
    consent.agree = false;
    const auto declined = failure(manager.registerPasskey(u"YWJj"_s, u"tavik.test"_s, {}, u"dXNlcg"_s, u"u"_s, {}, {}));
    ASSERT_TRUE(declined);
    EXPECT_EQ(declined->code(), PasskeyAuthenticator::cancelled);
    EXPECT_FALSE(keychainStore.items.contains(SoftwarePasskeyAuthenticator::kPasskeysAccount));

    // Nothing at hand: the silent attempt asks nobody.
    const auto silent = failure(manager.authenticateIfAvailable(u"YWJj"_s, u"tavik.test"_s, {}));
    ASSERT_TRUE(silent);
    EXPECT_EQ(silent->code(), PasskeyAuthenticator::notInteractive);
    EXPECT_EQ(consent.asked.size(), 1);

    // A locked keychain: no key is made at all.
    consent.agree = true;
    keychainStore.locked = true;
    const auto locked = failure(manager.registerPasskey(u"YWJj"_s, u"tavik.test"_s, {}, u"dXNlcg"_s, u"u"_s, {}, {}));
    ASSERT_TRUE(locked);
    EXPECT_EQ(locked->code(), PasskeyAuthenticator::failed);
    EXPECT_EQ(consent.asked.size(), 1);
}

TEST_F(PasskeyCeremony, ABadChallengeOrAnotherPartyEndsInTheBrowserFallbackWithNothingKept)
{
    const Endpoint options {"GET", u"/auth/passkey/login/options"_s};
    struct Case {
        const char* what;
        QByteArray reply;
    };
    const Case cases[] {
        {"a challenge that is not base64url",
            R"({"success":true,"options":{"challenge":"no%good!","rp_id":"tavik.test"}})"},
        {"an empty challenge", R"({"success":true,"options":{"challenge":"","rp_id":"tavik.test"}})"},
        {"another relying party", R"({"success":true,"options":{"challenge":"YWJj","rp_id":"elsewhere.test"}})"},
    };
    int asked = 0;
    for (const Case& bad : cases) {
        SCOPED_TRACE(bad.what);
        service.fail(options, 200, bad.reply, 1);
        const qsizetype opened = urls.opened.size();
        LoginModel screen(realServices());
        screen.startPasskeyFlow();
        ++asked;
        ASSERT_TRUE(settle([&] { return service.requestCount(options) == asked && !screen.isPasskeyLoading(); }));
        EXPECT_EQ(screen.errorMessage(), localized("login.browser.passkey_fallback"));
        EXPECT_FALSE(screen.isAuthenticated());
        EXPECT_TRUE(consent.asked.isEmpty()) << "nobody is asked to sign for it";
        EXPECT_FALSE(keychainStore.items.contains(KeychainManager::kAuthToken));
        // The browser is the way left, and it is on its way.
        ASSERT_TRUE(settle([&] { return urls.opened.size() == opened + 1; }));
    }
}

} // namespace
} // namespace tavik::test
