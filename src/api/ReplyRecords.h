// The small replies of the sign-in, passkey, Telegram, device-code, e-mail, network and update endpoints. All read
// strictly: a required field must be there with its type, an optional one may be missing or null.
#pragma once

#include "base/Json.h"
#include "models/User.h"

#include <QList>
#include <QString>

#include <optional>

namespace tavik {

// All five are required, so a reply without "telegram" is an error and not a count of 0; the
// initialisers are only starting values. The last two are numbers, not flags.
struct SignInMethods {
    bool password = false;
    bool google = false;
    bool apple = false;
    qint64 passkeys = 0;
    qint64 telegram = 0;

    // Pairs each JSON key with the member it fills. The strings are the service's keys: a member
    // may be renamed freely, but its string has to stay as the service sends it.
    static constexpr auto fields = std::tuple {
        json::field("password", &SignInMethods::password),
        json::field("google", &SignInMethods::google),
        json::field("apple", &SignInMethods::apple),
        json::field("passkeys", &SignInMethods::passkeys),
        json::field("telegram", &SignInMethods::telegram),
    };
};

// The one reply whose success is optional.
struct SignInMethodsResponse {
    // Test the value, not just its presence: an optional that holds false is itself true in a
    // condition.
    std::optional<bool> success;
    // May be missing or null, but once there it must be complete: "methods":null reads,
    // "methods":{} does not.
    std::optional<SignInMethods> methods;

    static constexpr auto fields = std::tuple {
        json::field("success", &SignInMethodsResponse::success),
        json::field("methods", &SignInMethodsResponse::methods),
    };
};

// success says nothing about the other two fields. The type allows true without a token or a user,
// so check each before using it.
struct VerifyEmailResponse {
    bool success = false;
    std::optional<QString> token;
    std::optional<User> user;

    static constexpr auto fields = std::tuple {
        json::field("success", &VerifyEmailResponse::success),
        json::field("token", &VerifyEmailResponse::token),
        json::field("user", &VerifyEmailResponse::user),
    };
};

// Close in name to VerifyEmailResponse but not interchangeable: this one has addresses and a
// message, and no token or user to sign in with.
struct EmailVerifyResponse {
    bool success = false;
    std::optional<QString> email;
    std::optional<QString> newEmail;
    std::optional<QString> message;

    static constexpr auto fields = std::tuple {
        json::field("success", &EmailVerifyResponse::success),
        json::field("email", &EmailVerifyResponse::email),
        json::field("newEmail", &EmailVerifyResponse::newEmail),
        json::field("message", &EmailVerifyResponse::message),
    };
};

// A success without a code or a bot name still reads, so test both before building anything from
// them.
struct TelegramCodeResponse {
    bool success = false;
    std::optional<QString> code;
    std::optional<QString> botUsername;

    static constexpr auto fields = std::tuple {
        json::field("success", &TelegramCodeResponse::success),
        json::field("code", &TelegramCodeResponse::code),
        json::field("botUsername", &TelegramCodeResponse::botUsername),
    };
};

// Fits a reply that has only a status as well as one that brings the token and user, since
// everything but success may be missing.
struct TelegramCheckResponse {
    bool success = false;
    // Kept as plain text, so a status this client does not know still reads; whoever compares it
    // needs a branch for unknown values.
    std::optional<QString> status;
    std::optional<QString> token;
    std::optional<User> user;

    static constexpr auto fields = std::tuple {
        json::field("success", &TelegramCheckResponse::success),
        json::field("status", &TelegramCheckResponse::status),
        json::field("token", &TelegramCheckResponse::token),
        json::field("user", &TelegramCheckResponse::user),
    };
};

struct TelegramLinkCodeResponse {
    bool success = false;
    std::optional<QString> code;
    std::optional<QString> deepLink;
    // Not parsed here, so an odd date does not make the whole reply fail. Code that needs a point
    // in time has to convert it and handle a failure.
    std::optional<QString> expiresAt;

    static constexpr auto fields = std::tuple {
        json::field("success", &TelegramLinkCodeResponse::success),
        json::field("code", &TelegramLinkCodeResponse::code),
        json::field("deepLink", &TelegramLinkCodeResponse::deepLink),
        json::field("expiresAt", &TelegramLinkCodeResponse::expiresAt),
    };
};

struct DeviceCodeResponse {
    bool success = false;
    std::optional<QString> code;

    static constexpr auto fields = std::tuple {
        json::field("success", &DeviceCodeResponse::success),
        json::field("code", &DeviceCodeResponse::code),
    };
};

// Like TelegramCheckResponse but without a user, so a token received this way comes with no
// account record beside it.
struct DeviceCheckResponse {
    bool success = false;
    std::optional<QString> status;
    std::optional<QString> token;

    static constexpr auto fields = std::tuple {
        json::field("success", &DeviceCheckResponse::success),
        json::field("status", &DeviceCheckResponse::status),
        json::field("token", &DeviceCheckResponse::token),
    };
};

// Both parts are required, as WebAuthn names a credential by its id together with its type.
struct PasskeyCredentialDescriptor {
    QString id;
    QString type;

    static constexpr auto fields = std::tuple {
        json::field("id", &PasskeyCredentialDescriptor::id),
        json::field("type", &PasskeyCredentialDescriptor::type),
    };
};

// Only the challenge is required. WebAuthn lets the rest be absent, so pass an empty optional on
// as "not given" instead of making up a value.
struct PasskeyOptions {
    QString challenge;
    // WebAuthn counts this in milliseconds: 60000 is one minute. The request timeouts elsewhere in
    // the client carry their unit in their type; this number does not.
    std::optional<qint64> timeout;
    std::optional<QString> rpId;
    // Absent or empty, the list places no limit on which passkey may answer, so neither case means
    // that the user has none.
    std::optional<QList<PasskeyCredentialDescriptor>> allowCredentials;
    std::optional<QString> userVerification;

    static constexpr auto fields = std::tuple {
        json::field("challenge", &PasskeyOptions::challenge),
        json::field("timeout", &PasskeyOptions::timeout),
        json::field("rpId", &PasskeyOptions::rpId),
        json::field("allowCredentials", &PasskeyOptions::allowCredentials),
        json::field("userVerification", &PasskeyOptions::userVerification),
    };
};

struct PasskeyLoginOptionsResponse {
    bool success = false;
    // Not tied to success by the type, so check that it is there before starting a passkey prompt.
    std::optional<PasskeyOptions> options;

    static constexpr auto fields = std::tuple {
        json::field("success", &PasskeyLoginOptionsResponse::success),
        json::field("options", &PasskeyLoginOptionsResponse::options),
    };
};

// The same two parts that errorMessage and errorCode look for in a raw body, here as part of a
// typed reply. Both may be missing, so an error object can be present and still say nothing.
struct APIErrorDetail {
    std::optional<QString> code;
    std::optional<QString> message;

    static constexpr auto fields = std::tuple {
        json::field("code", &APIErrorDetail::code),
        json::field("message", &APIErrorDetail::message),
    };
};

// Leaves room for a refusal inside a reply that reads well: success is false and error may tell
// why. A caller that handles only thrown errors would miss it.
struct PasskeyLoginVerifyResponse {
    bool success = false;
    std::optional<QString> token;
    std::optional<User> user;
    std::optional<APIErrorDetail> error;

    static constexpr auto fields = std::tuple {
        json::field("success", &PasskeyLoginVerifyResponse::success),
        json::field("token", &PasskeyLoginVerifyResponse::token),
        json::field("user", &PasskeyLoginVerifyResponse::user),
        json::field("error", &PasskeyLoginVerifyResponse::error),
    };
};

// Both are required here, while the sign-in options carry just the id, as rpId, and may leave it
// out.
struct PasskeyRP {
    QString name;
    QString id;

    static constexpr auto fields = std::tuple {
        json::field("name", &PasskeyRP::name),
        json::field("id", &PasskeyRP::id),
    };
};

struct PasskeyUser {
    // In WebAuthn this is an opaque handle made of bytes, carried as text because JSON has no byte
    // type. The two names below are the ones meant for people.
    QString id;
    QString name;
    QString displayName;

    static constexpr auto fields = std::tuple {
        json::field("id", &PasskeyUser::id),
        json::field("name", &PasskeyUser::name),
        json::field("displayName", &PasskeyUser::displayName),
    };
};

// COSE numbers may be negative, ES256 being -7, so the number has to stay signed on its way to the
// authenticator.
struct PasskeyPubKeyParam {
    // A COSE algorithm number.
    qint64 alg = 0;
    QString type;

    static constexpr auto fields = std::tuple {
        json::field("alg", &PasskeyPubKeyParam::alg),
        json::field("type", &PasskeyPubKeyParam::type),
    };
};

struct PasskeyAuthSelection {
    std::optional<QString> residentKey;
    std::optional<QString> userVerification;
    // The older WebAuthn flag for what residentKey says in words. Not given and false are
    // different states, so test presence and value separately.
    std::optional<bool> requireResidentKey;

    static constexpr auto fields = std::tuple {
        json::field("residentKey", &PasskeyAuthSelection::residentKey),
        json::field("userVerification", &PasskeyAuthSelection::userVerification),
        json::field("requireResidentKey", &PasskeyAuthSelection::requireResidentKey),
    };
};

// The challenge, rp and user are required, as no passkey can be made without them; the other
// fields may be absent.
struct PasskeyRegisterOptions {
    QString challenge;
    PasskeyRP rp;
    PasskeyUser user;
    // WebAuthn reads this list from most to least preferred, so keep its order when handing it on.
    std::optional<QList<PasskeyPubKeyParam>> pubKeyCredParams;
    std::optional<qint64> timeout;
    // An authenticator that already holds one of these credentials refuses to make another, which
    // prevents duplicates for the same account.
    std::optional<QList<PasskeyCredentialDescriptor>> excludeCredentials;
    std::optional<PasskeyAuthSelection> authenticatorSelection;
    std::optional<QString> attestation;

    static constexpr auto fields = std::tuple {
        json::field("challenge", &PasskeyRegisterOptions::challenge),
        json::field("rp", &PasskeyRegisterOptions::rp),
        json::field("user", &PasskeyRegisterOptions::user),
        json::field("pubKeyCredParams", &PasskeyRegisterOptions::pubKeyCredParams),
        json::field("timeout", &PasskeyRegisterOptions::timeout),
        json::field("excludeCredentials", &PasskeyRegisterOptions::excludeCredentials),
        json::field("authenticatorSelection", &PasskeyRegisterOptions::authenticatorSelection),
        json::field("attestation", &PasskeyRegisterOptions::attestation),
    };
};

struct PasskeyRegisterOptionsResponse {
    bool success = false;
    std::optional<PasskeyRegisterOptions> options;

    static constexpr auto fields = std::tuple {
        json::field("success", &PasskeyRegisterOptionsResponse::success),
        json::field("options", &PasskeyRegisterOptionsResponse::options),
    };
};

// Its keys are its own, in the reply and in the stored list alike.
struct PasskeyItem {
    // A number, unlike the text id in PasskeyCredentialDescriptor, so the two cannot be matched
    // with each other directly.
    qint64 id = 0;
    QString name;
    std::optional<QString> deviceType;
    // Missing means unknown, which is not the same as false.
    std::optional<bool> backedUp;
    std::optional<QString> createdAt;
    std::optional<QString> lastUsedAt;

    // Compares all members: the same passkey with a newer lastUsedAt is unequal to its earlier
    // copy. To find a passkey again, compare the id alone.
    friend bool operator==(const PasskeyItem&, const PasskeyItem&) = default;

    // The strings below also name the keys of lists already stored. If "device_type" were changed,
    // old lists would still read but lose that value without an error, as the field is optional; a
    // change to "name" would make them fail.
    static constexpr bool exactKeys = true;
    static constexpr auto fields = std::tuple {
        json::field("id", &PasskeyItem::id),
        json::field("name", &PasskeyItem::name),
        json::field("device_type", &PasskeyItem::deviceType),
        json::field("backed_up", &PasskeyItem::backedUp),
        json::field("created_at", &PasskeyItem::createdAt),
        json::field("last_used_at", &PasskeyItem::lastUsedAt),
    };
};

struct PasskeyListResponse {
    bool success = false;
    // An absent list is not an empty one: only [] says that the account has no passkeys.
    std::optional<QList<PasskeyItem>> passkeys;

    static constexpr auto fields = std::tuple {
        json::field("success", &PasskeyListResponse::success),
        json::field("passkeys", &PasskeyListResponse::passkeys),
    };
};

// Either answer may be missing even when success is true, so treat the carrier and the country as
// unknown separately.
struct NetworkWhoamiResponse {
    bool success = false;
    std::optional<QString> carrier;
    std::optional<QString> country;

    static constexpr auto fields = std::tuple {
        json::field("success", &NetworkWhoamiResponse::success),
        json::field("carrier", &NetworkWhoamiResponse::carrier),
        json::field("country", &NetworkWhoamiResponse::country),
    };
};

struct PushTokenResponse {
    bool success = false;
    static constexpr auto fields = std::tuple {json::field("success", &PushTokenResponse::success)};
};

struct SimpleResponse {
    bool success = false;
    static constexpr auto fields = std::tuple {json::field("success", &SimpleResponse::success)};
};

// The two update flags are read independently, and nothing here makes a required update also an
// available one. Only success and these flags are required, so a reply about an update may still
// lack its address.
struct VersionCheckResponse {
    bool success = false;
    bool updateRequired = false;
    bool updateAvailable = false;
    std::optional<QString> message;
    std::optional<QString> testflightUrl;
    std::optional<QString> currentVersion;
    std::optional<QString> downloadUrl;
    // Text, so plain comparison misleads: "1.10" sorts before "1.9". The build below is a number
    // and compares as one.
    std::optional<QString> latestVersion;
    std::optional<qint64> build;
    std::optional<QString> notes;
    // When empty, the reply gave no digest to compare a download with.
    std::optional<QString> sha256;
    // 64 bits wide, so a size above 2147483647 still fits.
    std::optional<qint64> size;

    static constexpr auto fields = std::tuple {
        json::field("success", &VersionCheckResponse::success),
        json::field("updateRequired", &VersionCheckResponse::updateRequired),
        json::field("updateAvailable", &VersionCheckResponse::updateAvailable),
        json::field("message", &VersionCheckResponse::message),
        json::field("testflightUrl", &VersionCheckResponse::testflightUrl),
        json::field("currentVersion", &VersionCheckResponse::currentVersion),
        json::field("downloadUrl", &VersionCheckResponse::downloadUrl),
        json::field("latestVersion", &VersionCheckResponse::latestVersion),
        json::field("build", &VersionCheckResponse::build),
        json::field("notes", &VersionCheckResponse::notes),
        json::field("sha256", &VersionCheckResponse::sha256),
        json::field("size", &VersionCheckResponse::size),
    };
};

} // namespace tavik
