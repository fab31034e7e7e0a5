// The passkey manager between the service's options and the authenticator: base64url both ways, its own errors
// before anything reaches the authenticator, the credential objects on the wire, and one ceremony at a time.
#include "screens/signin/PasskeyManager.h"

#include "support/FakeSignIn.h"
#include "support/RunTask.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace tavik::test {
namespace {

using namespace Qt::StringLiterals;
using Authenticator = PasskeyAuthenticator;

// The values are picked so that the encoded forms exercise both special characters and both
// padding lengths: fe, for example, is the six-bit groups 63 and 32, giving "_g" once its two "="
// are dropped.
Authenticator::Assertion sampleAssertion()
{
    // Bytes whose standard Base64 has "+", "/" and "=" in it.
    return {.credentialID = QByteArray::fromHex("fbff"),
        .authenticatorData = QByteArray::fromHex("fbefbe01"),
        .clientDataJSON = QByteArrayLiteral("{}"),
        .signature = QByteArray::fromHex("ffffff3e"),
        .userHandle = QByteArray::fromHex("fe")};
}

// Awaits the task and keeps the Error it ends with.
Task<> failureOf(Task<PasskeyCredentialResult> task, std::optional<Error>* failure, bool* done)
{
    // Only an Error is caught. Any other exception leaves before done is set, so a true flag with
    // an empty failure means plain success. Both pointers belong to the caller and must outlive
    // the task.
    try {
        co_await std::move(task);
    } catch (const Error& error) {
        *failure = error;
    }
    *done = true;
}

// gtest builds a new fixture for each test, so the request lists start empty and the exact sizes
// checked below hold. The managers only exist inside the test bodies, so the authenticator
// outlives them.
struct PasskeyManagerTest : testing::Test {
    FakePasskeyAuthenticator authenticator;
};

TEST_F(PasskeyManagerTest, DecodesBase64UrlAsTheServiceWritesIt)
{
    // No value stands for text that is refused, which is different from the empty bytes that empty
    // text decodes to.
    struct Case {
        QString text;
        std::optional<QByteArray> bytes;
    };
    // Both alphabets are accepted: "-_8" and "+/8" are the same six-bit values 62, 63 and 60,
    // whose first 16 bits are fb ff. In "YWJjZ" the fifth character carries six bits, too few for
    // a byte.
    for (const auto& [text, bytes] : {
             Case {u"YWI"_s, "ab"}, // one "=" supplied
             Case {u"YWJjZA"_s, "abcd"}, // two supplied
             Case {u"YWJjZA=="_s, "abcd"}, // or already there
             Case {u""_s, ""}, // nothing decodes to nothing
             Case {u"-_8"_s, QByteArray::fromHex("fbff")},
             Case {u"+/8"_s, QByteArray::fromHex("fbff")},
             Case {u"YWJjZ"_s, std::nullopt}, // a length of 4n + 1 is never base64
             Case {u"YW*j"_s, std::nullopt},
             Case {u"YW=j"_s, std::nullopt},
         })
        EXPECT_EQ(PasskeyManager::decodeBase64Url(text), bytes) << text.toStdString();
}

TEST_F(PasskeyManagerTest, AnAssertionComesBackAsBase64UrlAndBecomesTheWireCredential)
{
    // The answer is queued before the call, so the request finds it at once instead of waiting.
    authenticator.assertions.push_back(sampleAssertion());
    PasskeyManager manager(authenticator);
    const auto result = run(manager.authenticate(u"-_8"_s, u"tavik.test"_s, {}));

    // This has to be an ASSERT, since the lines after it index the first request.
    ASSERT_EQ(authenticator.assertionRequests.size(), 1);
    EXPECT_EQ(authenticator.assertionRequests[0].challenge, QByteArray::fromHex("fbff"));
    EXPECT_EQ(authenticator.assertionRequests[0].relyingParty, u"tavik.test"_s);
    EXPECT_FALSE(authenticator.assertionRequests[0].preferImmediatelyAvailable);

    const auto wire = QJsonDocument(result.credential()).toJson(QJsonDocument::Compact);
    // QJsonObject keeps its keys sorted, so the whole text can be compared. In authenticatorData,
    // fb ef be is 62 four times, hence "----", and the leftover 01 becomes "AQ" without its "==".
    EXPECT_EQ(wire,
        R"({"id":"-_8","rawId":"-_8","response":{"authenticatorData":"----AQ","clientDataJSON":"e30",)"
        R"("signature":"____Pg","userHandle":"_g"},"type":"public-key"})");
    for (const auto& text : {result.credentialID, result.authenticatorData, result.signature, *result.userHandle})
        EXPECT_FALSE(text.contains(u'+') || text.contains(u'/') || text.contains(u'=')) << text.toStdString();
}

TEST_F(PasskeyManagerTest, TheSilentAttemptAsksOnlyForAPasskeyAtHand)
{
    authenticator.assertions.push_back(sampleAssertion());
    PasskeyManager manager(authenticator);
    // An empty challenge is not an error: it decodes to no bytes and the request still goes out.
    run(manager.authenticateIfAvailable(u""_s, u"tavik.test"_s, {}));
    ASSERT_EQ(authenticator.assertionRequests.size(), 1);
    EXPECT_TRUE(authenticator.assertionRequests[0].preferImmediatelyAvailable);
    EXPECT_TRUE(authenticator.assertionRequests[0].challenge.isEmpty());
}

TEST_F(PasskeyManagerTest, RegistrationPassesTheUserAndBuildsTheWireCredential)
{
    authenticator.registrations.push_back(
        Authenticator::Registration {.credentialID = "id", .attestationObject = {}, .clientDataJSON = "{}"});
    PasskeyManager manager(authenticator);
    const auto result = run(manager.registerPasskey(
        u"YWI"_s, u"tavik.test"_s, u"Tavik"_s, u"dXNlcg"_s, u"ann@example.com"_s, u"Ann"_s, {}));

    ASSERT_EQ(authenticator.registrationRequests.size(), 1);
    const auto& request = authenticator.registrationRequests[0];
    EXPECT_EQ(request.challenge, "ab");
    EXPECT_EQ(request.userID, "user");
    EXPECT_EQ(request.userName, u"ann@example.com"_s);
    EXPECT_EQ(result.attestationObject, u""_s);
    // Transports that were not reported are left out of the wire object altogether, while the
    // empty attestation object stays in it as "".
    EXPECT_FALSE(result.transports);
    EXPECT_EQ(QJsonDocument(result.credential()).toJson(QJsonDocument::Compact),
        R"({"authenticatorAttachment":"platform","id":"aWQ","rawId":"aWQ",)"
        R"("response":{"attestationObject":"","clientDataJSON":"e30"},"type":"public-key"})");
}

TEST_F(PasskeyManagerTest, BadOptionsFailBeforeTheAuthenticatorIsAsked)
{
    PasskeyManager manager(authenticator);
    const auto failure = [](auto task) -> QString {
        try {
            run(std::move(task));
        } catch (const Error& error) {
            EXPECT_EQ(error.domain(), u"PasskeyManager"_s);
            EXPECT_EQ(error.code(), -1);
            return error.description();
        }
        // This matches none of the expected descriptions, so a call that wrongly succeeds fails
        // its comparison.
        return u"no error"_s;
    };
    EXPECT_EQ(failure(manager.authenticate(u"YWJjZ"_s, u"tavik.test"_s, {})), u"Invalid challenge"_s);
    // The user ID is invalid here too, so the message also shows that the challenge is checked
    // first.
    EXPECT_EQ(failure(manager.registerPasskey(u"YWJjZ"_s, u"tavik.test"_s, {}, u"???"_s, {}, {}, {})),
        u"Invalid challenge"_s);
    EXPECT_EQ(
        failure(manager.registerPasskey(u"YWI"_s, u"tavik.test"_s, {}, u"a*b"_s, {}, {}, {})), u"Invalid user ID"_s);
    EXPECT_TRUE(authenticator.assertionRequests.isEmpty());
    EXPECT_TRUE(authenticator.registrationRequests.isEmpty());
}

// The two managers share nothing but the authenticator, so the rule of one request at a time holds
// across managers.
TEST_F(PasskeyManagerTest, ANewerRequestCancelsTheOlderOneWhichGetsTheCancellationError)
{
    PasskeyManager first(authenticator);
    std::optional<Error> firstError;
    bool firstDone = false;
    auto older = failureOf(first.authenticate(u""_s, u"tavik.test"_s, {}), &firstError, &firstDone);
    // The task runs as soon as it is called, up to the authenticator, where it waits because no
    // assertion was queued.
    ASSERT_TRUE(authenticator.isWaiting());

    PasskeyManager second(authenticator);
    auto newer = second.authenticate(u""_s, u"tavik.test"_s, {});
    // The older task has already finished when the second call returns, without the event loop
    // being turned in between.
    EXPECT_TRUE(firstDone);
    ASSERT_TRUE(firstError);
    EXPECT_TRUE(firstError->is(u"TavikPasskeyAuthorization"_s, PasskeyAuthenticator::cancelled));

    // Only the newer request is still waiting, so this answer can reach no other.
    authenticator.settleWaiting(sampleAssertion());
    EXPECT_EQ(run(std::move(newer)).credentialID, u"-_8"_s);
}

TEST_F(PasskeyManagerTest, ItsOwnCallerStoppingEndsWithCancelledRatherThanAnError)
{
    PasskeyManager manager(authenticator);
    std::stop_source stop;
    auto task = manager.authenticate(u""_s, u"tavik.test"_s, stop.get_token());
    // The stop comes while the request is pending and before the task is awaited; the outcome is
    // kept until run collects it.
    stop.request_stop();
    EXPECT_THROW(run(std::move(task)), Cancelled);
    // The stop has to be passed on to the authenticator, and just once, not merely end the
    // manager's own task.
    EXPECT_EQ(authenticator.stopped, 1);
}

} // namespace
} // namespace tavik::test
