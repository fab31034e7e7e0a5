// The accounts of the stand-in service and every way into one: e-mail and password with a code, Google and Apple
// tokens, passkeys, the Telegram bot and the browser's device code. Passwords are kept only as salted PBKDF2
// hashes; session tokens and codes are random. The codes an e-mail would carry are kept for the console and tests.
#pragma once

#include "base/Clock.h"
#include "sandbox/service/Router.h"
#include "sandbox/service/ServiceConfig.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <map>
#include <optional>

namespace tavik::sandbox {

struct Passkey {
    qint64 id = 0;
    QString credentialId;
    QString name;
    QDateTime createdAt;
    std::optional<QDateTime> lastUsedAt;
    // The credential's ES256 key, an uncompressed P-256 point, and the last counter it signed with.
    QByteArray publicKey;
    quint32 signCount = 0;
};

struct AccessKey {
    qint64 id = 0;
    QString uuid;
    QString deviceId;
    QDateTime createdAt;
};

struct Account {
    qint64 id = 0;
    QString email;
    std::optional<QString> name;
    QByteArray salt;
    // Empty when the account has no password (Google, Telegram or passkey accounts).
    QByteArray passwordHash;
    bool verified = false;
    bool blocked = false;
    QDateTime createdAt;
    // "trial" or "active" while it lasts; none when the account never had a subscription.
    QString plan = QStringLiteral("trial");
    std::optional<QDateTime> subscriptionEndsAt;
    std::optional<QString> telegramUsername;
    bool google = false;
    bool apple = false;
    QList<Passkey> passkeys;
    QList<AccessKey> keys;
    // The secret part of the subscriber's own feed address.
    QString subscriptionToken;
    qint64 uploadedBytes = 0;
    qint64 downloadedBytes = 0;
};

class Accounts {
public:
    Accounts(Clock& clock, const ServiceConfig& config);

    void addRoutes(Router& router);

    // The account a bearer header names, when the token is one the service gave out and the account still exists.
    Account* byAuthorization(const std::optional<QByteArray>& header);
    Account* byEmail(const QString& email);
    Account* bySubscriptionToken(const QString& token);
    Account* byId(qint64 id);

    Account& create(const QString& email, const std::optional<QString>& password, bool verified);
    QString subscriptionStatus(const Account& account) const;
    bool subscriptionActive(const Account& account) const;
    QJsonObject userJson(const Account& account) const;
    // The first access key of the account, made on first use.
    AccessKey& primaryKey(Account& account, const QString& deviceId = {});
    AccessKey& addKey(Account& account, const QString& deviceId);
    // Adds the days to what is left of the subscription, or to now when it has run out.
    void extendSubscription(Account& account, qint64 days);

    // ---- What a test or the console can do ----

    // The last code sent to the address, for any purpose: verification, a new address, a password reset.
    std::optional<QString> lastCodeFor(const QString& email) const;
    // The password of a seeded account, made at random when the service starts.
    std::optional<QString> seededPassword(const QString& email) const;
    // A Google ID token or an Apple identity token for the address, as the provider would hand the client one.
    QString issueProviderToken(const QString& provider, const QString& email);
    // A token the stand-in provider made, good once for the address.
    void acceptProviderToken(const QString& provider, const QString& token, const QString& email);
    // The address has an account with that password.
    bool passwordIsRight(const QString& email, const QString& password);
    // A line for the person at the sandbox's console.
    void say(const QString& line) const;
    // A line for the person at the sandbox's console.
    // The user signs in on the web site's device page, or talks to the Telegram bot.
    bool confirmDeviceCode(const QString& code, const QString& email);
    bool confirmTelegramLogin(const QString& code, const QString& telegramUsername);
    bool confirmTelegramLink(const QString& code, const QString& telegramUsername);
    void setSubscription(const QString& email, const QString& plan, std::optional<QDateTime> endsAt);
    void setBlocked(const QString& email, bool blocked);
    void reset();

private:
    struct Code {
        QString code;
        QDateTime expiresAt;
        int attemptsLeft = 5;
    };
    struct Pending {
        QDateTime expiresAt;
        std::optional<qint64> accountId;
        // For the Telegram codes: the bot user who confirmed.
        std::optional<QString> telegramUsername;
    };
    struct ProviderToken {
        QString provider;
        QString email;
        QDateTime expiresAt;
    };
    struct Challenge {
        QDateTime expiresAt;
        // Set for a registration: the account the passkey is for.
        std::optional<qint64> accountId;
    };

    Reply registerAccount(Call& call);
    Reply login(Call& call);
    Reply verifyEmail(Call& call);
    Reply resendCode(Call& call);
    Reply requestPasswordReset(Call& call);
    Reply google(Call& call);
    Reply signInMethods(Call& call);
    Reply link(Call& call);
    Reply unlink(Call& call);
    Reply setPassword(Call& call);
    Reply changePassword(Call& call);
    Reply addEmail(Call& call);
    Reply verifyAddEmail(Call& call);
    Reply requestEmailChange(Call& call);
    Reply verifyEmailChange(Call& call);
    Reply deleteAccount(Call& call);
    Reply passkeyLoginOptions(Call& call);
    Reply passkeyLoginVerify(Call& call);
    Reply passkeyRegisterOptions(Call& call);
    Reply passkeyRegisterVerify(Call& call);
    Reply passkeyList(Call& call);
    Reply passkeyDelete(Call& call);
    Reply passkeySignupBegin(Call& call);
    Reply telegramCode(Call& call);
    Reply telegramCheck(Call& call);
    Reply telegramLinkCode(Call& call);
    Reply telegramUnlink(Call& call);
    Reply deviceCode(Call& call);
    Reply deviceCheck(Call& call);
    Reply profile(Call& call);

    QString sendCode(const QString& purpose, const QString& email);
    // Checks a code sent to the address and uses it up; refuses with 400 or 429.
    void consumeCode(const QString& purpose, const QString& email, const QString& code);
    QString issueToken(const Account& account);
    Reply signedIn(Account& account);
    Account& accountForProvider(const QString& provider, const QString& email);
    std::optional<QString> takeProviderToken(const QString& provider, const QString& token);
    QString takeChallenge(const QJsonObject& credential, const QString& type, std::optional<qint64> accountId);
    void seed();

    Clock& m_clock;
    const ServiceConfig& m_config;
    std::map<qint64, Account> m_accounts;
    qint64 m_nextAccountId = 1001;
    qint64 m_nextKeyId = 501;
    qint64 m_nextPasskeyId = 1;
    QHash<QString, qint64> m_tokens;
    // Keyed by purpose and address.
    QHash<QString, Code> m_codes;
    QHash<QString, QString> m_lastCodes;
    QHash<QString, QDateTime> m_lastSent;
    QHash<qint64, QString> m_pendingNewEmail;
    QHash<QString, QString> m_seededPasswords;
    QHash<QString, ProviderToken> m_providerTokens;
    QHash<QString, Challenge> m_challenges;
    QHash<QString, Pending> m_deviceCodes;
    QHash<QString, Pending> m_telegramCodes;
    QHash<QString, Pending> m_telegramLinkCodes;
};

} // namespace tavik::sandbox
