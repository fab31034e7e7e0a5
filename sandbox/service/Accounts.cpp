#include "sandbox/service/Accounts.h"

#include "sandbox/service/Secrets.h"
#include "sandbox/service/WebAuthn.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <chrono>

namespace tavik::sandbox {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {
// Goes both into the reply of telegramCode and into the deep link of telegramLinkCode, so the two
// must name the same bot.
const QString botUsername = u"TavikSandboxBot"_s;
// 15 minutes, counted from the moment sendCode makes the code.
constexpr qint64 codeLifetimeSeconds = 900;
// Applies per purpose and address, not per address alone: a "verify" code does not delay a "reset"
// code to the same mailbox.
constexpr qint64 resendSpacingSeconds = 30;
constexpr qsizetype minPassword = 8;
constexpr qsizetype maxPassword = 128;
// The usual upper limit for an e-mail address in SMTP. Request fields are read with 16 characters
// more, see checkedEmail.
constexpr qsizetype maxEmail = 254;

// The one form in which addresses are stored and compared. byEmail compares exactly, so an address
// that got into an account without passing through here could not be found again.
QString normalised(const QString& email)
{
    return email.trimmed().toLower();
}

bool plausibleEmail(const QString& email)
{
    if (email.isEmpty() || email.size() > maxEmail || email.count(u'@') != 1)
        return false;
    for (QChar c : email)
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    const qsizetype at = email.indexOf(u'@');
    const QString domain = email.mid(at + 1);
    return at > 0 && domain.contains(u'.') && !domain.startsWith(u'.') && !domain.endsWith(u'.');
}

// Reads an address that is about to be stored. The field may be 16 characters longer than an
// address so that surrounding spaces do not count against the user; after trimming, plausibleEmail
// applies the real limit of 254. Handlers that only look up an address use normalised alone and so
// never answer INVALID_EMAIL.
QString checkedEmail(const Body& body, const QString& key)
{
    const QString email = normalised(body.requiredText(key, maxEmail + 16));
    if (!plausibleEmail(email))
        reject(400, u"INVALID_EMAIL"_s, {u"Invalid e-mail address"_s, u"Некорректный адрес электронной почты"_s}, key);
    return email;
}

// Used wherever a password is set, never where one is checked: an existing password is compared as
// it is, without the minimum length. The text is not trimmed, so spaces count as characters.
QString checkedNewPassword(const Body& body, const QString& key)
{
    const QString password = body.requiredText(key, maxPassword);
    if (password.size() < minPassword)
        reject(400, u"WEAK_PASSWORD"_s,
            {u"The password must be at least 8 characters long"_s, u"Пароль должен быть не короче 8 символов"_s}, key);
    return password;
}

// Counts the ways into the account, for the rule that the last one cannot be unlinked. Each
// passkey counts by itself: a password and two passkeys make 3. An e-mail address without a
// password adds nothing.
int signInMethodCount(const Account& account)
{
    return int(!account.passwordHash.isEmpty()) + int(account.google) + int(account.apple)
        + int(account.passkeys.size()) + int(account.telegramUsername.has_value());
}

// Salt and hash change together: the hash can only be checked with the salt it was made with. An
// empty passwordHash means elsewhere that the account has no password, so this is also what turns
// password sign-in on.
void storePassword(Account& account, const QString& password)
{
    account.salt = randomBytes(16);
    account.passwordHash = passwordHash(password, account.salt);
}
} // namespace

Accounts::Accounts(Clock& clock, const ServiceConfig& config)
    : m_clock(clock)
    , m_config(config)
{
    // Must come last, as seeding reads the clock and the config. It also means that the config's
    // console and secretShared callbacks, where set, already run during construction.
    seed();
}

// Handlers under Access::account use call.account without a null check, so the router has to
// resolve the session before it calls them. Handlers under Access::open do not touch call.account.
// The value of a "{}" segment arrives as call.params.at(0).
void Accounts::addRoutes(Router& router)
{
    // The stored handlers capture this, so the Accounts object must stay at its address and
    // outlive the router's use of them.
    const auto bind = [this](Reply (Accounts::*method)(Call&)) {
        return [this, method](Call& call) { return (this->*method)(call); };
    };
    const auto post = QByteArrayLiteral("POST");
    const auto get = QByteArrayLiteral("GET");
    const auto del = QByteArrayLiteral("DELETE");
    router.add({post, u"/auth/register"_s, Access::open, bind(&Accounts::registerAccount)});
    router.add({post, u"/auth/login"_s, Access::open, bind(&Accounts::login)});
    router.add({post, u"/auth/verify-email"_s, Access::open, bind(&Accounts::verifyEmail)});
    router.add({post, u"/auth/resend-code"_s, Access::open, bind(&Accounts::resendCode)});
    router.add({post, u"/auth/password-reset/request"_s, Access::open, bind(&Accounts::requestPasswordReset)});
    router.add({post, u"/auth/google"_s, Access::open, bind(&Accounts::google)});
    router.add({get, u"/auth/sign-in-methods"_s, Access::account, bind(&Accounts::signInMethods)});
    router.add({post, u"/auth/link/{}"_s, Access::account, bind(&Accounts::link)});
    router.add({del, u"/auth/link/{}"_s, Access::account, bind(&Accounts::unlink)});
    router.add({post, u"/auth/set-password"_s, Access::account, bind(&Accounts::setPassword)});
    router.add({post, u"/auth/change-password"_s, Access::account, bind(&Accounts::changePassword)});
    router.add({post, u"/auth/add-email"_s, Access::account, bind(&Accounts::addEmail)});
    router.add({post, u"/auth/verify-add-email"_s, Access::account, bind(&Accounts::verifyAddEmail)});
    router.add({post, u"/auth/request-email-change"_s, Access::account, bind(&Accounts::requestEmailChange)});
    router.add({post, u"/auth/verify-email-change"_s, Access::account, bind(&Accounts::verifyEmailChange)});
    router.add({del, u"/auth/delete"_s, Access::account, bind(&Accounts::deleteAccount)});
    router.add({get, u"/auth/passkey/login/options"_s, Access::open, bind(&Accounts::passkeyLoginOptions)});
    router.add({post, u"/auth/passkey/login/verify"_s, Access::open, bind(&Accounts::passkeyLoginVerify)});
    router.add({get, u"/auth/passkey/register/options"_s, Access::account, bind(&Accounts::passkeyRegisterOptions)});
    router.add({post, u"/auth/passkey/register/verify"_s, Access::account, bind(&Accounts::passkeyRegisterVerify)});
    router.add({get, u"/auth/passkey/list"_s, Access::account, bind(&Accounts::passkeyList)});
    router.add({del, u"/auth/passkey/{}"_s, Access::account, bind(&Accounts::passkeyDelete)});
    router.add({post, u"/auth/passkey/signup/begin"_s, Access::open, bind(&Accounts::passkeySignupBegin)});
    router.add({get, u"/auth/telegram/code"_s, Access::open, bind(&Accounts::telegramCode)});
    router.add({get, u"/auth/telegram/check/{}"_s, Access::open, bind(&Accounts::telegramCheck)});
    router.add({post, u"/user/telegram/link-code"_s, Access::account, bind(&Accounts::telegramLinkCode)});
    router.add({post, u"/user/telegram/unlink"_s, Access::account, bind(&Accounts::telegramUnlink)});
    router.add({get, u"/auth/device/code"_s, Access::open, bind(&Accounts::deviceCode)});
    router.add({get, u"/auth/device/check/{}"_s, Access::open, bind(&Accounts::deviceCheck)});
    router.add({get, u"/user/profile"_s, Access::account, bind(&Accounts::profile)});
}

// ---- Lookups ----

Account* Accounts::byAuthorization(const std::optional<QByteArray>& header)
{
    // The scheme is matched exactly, with one space. "Bearer " is 7 characters long, which is
    // where mid(7) starts. The size limit keeps oversized headers out of the lookup.
    if (!header || !header->startsWith("Bearer ") || header->size() > 512)
        return nullptr;
    const auto found = m_tokens.constFind(QString::fromLatin1(header->mid(7)));
    // The token table holds an account id, not a pointer, so a token whose account is gone yields
    // null instead of a dangling pointer.
    return found == m_tokens.cend() ? nullptr : byId(*found);
}

Account* Accounts::byEmail(const QString& email)
{
    const QString wanted = normalised(email);
    // Accounts made by a Telegram sign-in have an empty address. Without this check an empty
    // search would return one of them.
    if (wanted.isEmpty())
        return nullptr;
    for (auto& [id, account] : m_accounts)
        if (account.email == wanted)
            return &account;
    return nullptr;
}

Account* Accounts::bySubscriptionToken(const QString& token)
{
    for (auto& [id, account] : m_accounts)
        if (account.subscriptionToken == token)
            return &account;
    return nullptr;
}

// The pointer leads into m_accounts and is good only until that account is erased, by
// deleteAccount or reset.
Account* Accounts::byId(qint64 id)
{
    const auto found = m_accounts.find(id);
    return found == m_accounts.end() ? nullptr : &found->second;
}

// Does not look for an existing account with the address: callers check with byEmail first.
// Without a password the hash stays empty. An empty address is allowed and is what telegramCheck
// passes. The reference returned points at the stored account, so callers can go on filling it in.
Account& Accounts::create(const QString& email, const std::optional<QString>& password, bool verified)
{
    Account account;
    account.id = m_nextAccountId++;
    account.email = normalised(email);
    if (password)
        storePassword(account, *password);
    account.verified = verified;
    account.createdAt = m_clock.now();
    // A new account starts on a trial. With trialDays 0 the end equals the current time, which
    // subscriptionStatus already reports as "expired".
    account.subscriptionEndsAt = m_clock.now().addDays(m_config.trialDays);
    account.subscriptionToken = randomToken(18);
    if (m_config.secretShared)
        m_config.secretShared(account.subscriptionToken);
    return m_accounts.emplace(account.id, std::move(account)).first->second;
}

// While the subscription runs, the plan name itself is the status. No end date gives "none". The
// end is exclusive: at the exact moment of subscriptionEndsAt the status is already "expired".
QString Accounts::subscriptionStatus(const Account& account) const
{
    if (!account.subscriptionEndsAt)
        return u"none"_s;
    return *account.subscriptionEndsAt > m_clock.now() ? account.plan : u"expired"_s;
}

// Decides by the status text, so a plan named "none" or "expired" would count as inactive whatever
// its end date.
bool Accounts::subscriptionActive(const Account& account) const
{
    const QString status = subscriptionStatus(account);
    return status != u"none"_s && status != u"expired"_s;
}

// The user object shared by the sign-in replies and the profile. Optional fields are left out
// rather than sent as null, so a client has to test for their presence.
QJsonObject Accounts::userJson(const Account& account) const
{
    QJsonObject user {
        {u"id"_s, account.id},
        {u"email"_s, account.email},
        {u"subscription_status"_s, subscriptionStatus(account)},
        {u"data_used_mb"_s, (account.uploadedBytes + account.downloadedBytes) / (qint64(1024) * 1024)},
        {u"created_at"_s, apiDate(account.createdAt)},
        {u"has_password"_s, !account.passwordHash.isEmpty()},
    };
    if (account.name)
        user.insert(u"name"_s, *account.name);
    if (account.telegramUsername)
        user.insert(u"telegram_username"_s, *account.telegramUsername);
    // An account whose subscription has run out carries no date: the client reads a date as a subscription.
    if (subscriptionActive(account))
        user.insert(u"subscription_expires_at"_s, apiDate(*account.subscriptionEndsAt));
    return user;
}

// The deviceId matters only for an account without keys, where it goes into the key made here.
// Otherwise the first key is returned, whichever device it belongs to.
AccessKey& Accounts::primaryKey(Account& account, const QString& deviceId)
{
    if (account.keys.isEmpty())
        return addKey(account, deviceId);
    return account.keys.first();
}

// The reference points into the account's list. Adding another key can move the elements, so use
// it before the next call.
AccessKey& Accounts::addKey(Account& account, const QString& deviceId)
{
    account.keys.append({m_nextKeyId++, QUuid::createUuid().toString(QUuid::WithoutBraces), deviceId, m_clock.now()});
    // Announced after the key is in the list, so a callback that looks at the account finds it
    // there.
    if (m_config.keyIssued)
        m_config.keyIssued(account.keys.last().uuid);
    return account.keys.last();
}

// Adds to whichever is later, the current end or now, so paying early loses no days and paying
// late does not pay for the gap. 30 days added with 5 left end 35 days from now; added 5 days
// after the end, they end 30 days from now.
void Accounts::extendSubscription(Account& account, qint64 days)
{
    const QDateTime now = m_clock.now();
    const QDateTime from
        = account.subscriptionEndsAt && *account.subscriptionEndsAt > now ? *account.subscriptionEndsAt : now;
    account.subscriptionEndsAt = from.addDays(days);
}

// ---- Codes and tokens ----

QString Accounts::sendCode(const QString& purpose, const QString& email)
{
    const QString key = purpose + u'|' + email;
    const QDateTime now = m_clock.now();
    const auto last = m_lastSent.constFind(key);
    // Checked before anything is stored, so a refused request leaves the previous code usable.
    // secsTo counts whole seconds: 29 seconds after the last code is refused, 30 is accepted.
    // Using up a code does not clear this time.
    if (last != m_lastSent.cend() && last->secsTo(now) < resendSpacingSeconds)
        reject(429, u"RATE_LIMITED"_s,
            {u"Too many requests, try again in a minute"_s, u"Слишком много запросов, попробуйте через минуту"_s});
    const QString code = randomDigits(6);
    m_codes.insert(key, {code, now.addSecs(codeLifetimeSeconds)});
    // Filed by address alone, so lastCodeFor returns the newest code whatever its purpose.
    m_lastCodes.insert(email, code);
    m_lastSent.insert(key, now);
    say(u"✉️ Code %1 for %2 (%3)"_s.arg(code, email, purpose));
    if (m_config.codeSent)
        m_config.codeSent(email, code);
    return code;
}

// Returns only if the code was right; otherwise it leaves through reject. Callers therefore make
// their change after this call, with nothing to undo on failure.
void Accounts::consumeCode(const QString& purpose, const QString& email, const QString& code)
{
    const auto found = m_codes.find(purpose + u'|' + email);
    // A missing, used or timed-out code gets the same answer. The expiry is exclusive: a code sent
    // at second 0 still works at 899 and no longer at 900.
    if (found == m_codes.end() || found->expiresAt <= m_clock.now())
        reject(400, u"CODE_EXPIRED"_s, {u"The code has expired, request a new one"_s, u"Код истёк, запросите новый"_s},
            u"code"_s);
    if (found->code != code.trimmed()) {
        // The count belongs to the stored code, so a newly sent code starts with a full one. When
        // it reaches zero the code is removed before reject leaves the function; after that even
        // the right digits are answered with CODE_EXPIRED.
        if (--found->attemptsLeft <= 0) {
            m_codes.erase(found);
            reject(429, u"TOO_MANY_ATTEMPTS"_s,
                {u"Too many attempts, request a new code"_s, u"Слишком много попыток, запросите новый код"_s});
        }
        reject(400, u"INVALID_CODE"_s, {u"Wrong code"_s, u"Неверный код"_s}, u"code"_s);
    }
    // A code works once.
    m_codes.erase(found);
}

// The token is stored without an expiry time. deleteAccount removes an account's tokens and reset
// removes them all.
QString Accounts::issueToken(const Account& account)
{
    const QString token = randomToken();
    m_tokens.insert(token, account.id);
    return token;
}

// The common end of most sign-in paths. The block is checked before a token is made, so a blocked
// account gets none. deviceCheck does not pass through here and repeats the check itself.
Reply Accounts::signedIn(Account& account)
{
    if (account.blocked)
        reject(403, u"USER_BLOCKED"_s, {u"The account is blocked"_s, u"Аккаунт заблокирован"_s});
    return okReply({{u"token"_s, issueToken(account)}, {u"user"_s, userJson(account)}});
}

// ---- E-mail and password ----

Reply Accounts::registerAccount(Call& call)
{
    const QString email = checkedEmail(call.body, u"email"_s);
    const QString password = checkedNewPassword(call.body, u"password"_s);
    Account* account = byEmail(email);
    if (account && account->verified)
        reject(422, u"EMAIL_TAKEN"_s,
            {u"An account with this address already exists"_s, u"Аккаунт с этим адресом уже существует"_s}, u"email"_s);
    // An address that was registered but never confirmed can register again: the account is kept,
    // with its id, and takes the new password.
    if (account)
        storePassword(*account, password);
    else
        create(email, password, false);
    sendCode(u"verify"_s, email);
    return okReply({{u"needs_verification"_s, true}, {u"email"_s, email},
        {u"message"_s,
            call.say({u"We have sent a confirmation code to %1"_s.arg(email),
                u"Мы отправили код подтверждения на %1"_s.arg(email)})}});
}

// A correct password leads to one of two successful replies: a token, or needs_verification with a
// fresh code and no token. In the second case the client goes on to verifyEmail, which signs in.
Reply Accounts::login(Call& call)
{
    const QString email = normalised(call.body.requiredText(u"email"_s, maxEmail + 16));
    const QString password = call.body.requiredText(u"password"_s, maxPassword);
    Account* account = byEmail(email);
    // An unknown address and a wrong password get the same answer. The order of the test matters:
    // the account is dereferenced only once it is known to exist.
    if (!account || !passwordMatches(password, account->salt, account->passwordHash))
        reject(401, u"INVALID_CREDENTIALS"_s, {u"Wrong e-mail or password"_s, u"Неверный адрес или пароль"_s});
    // Comes after the password check, so only someone who knows the password learns of the block.
    // It also comes before the verification branch, so no code is sent to a blocked account.
    if (account->blocked)
        reject(403, u"USER_BLOCKED"_s, {u"The account is blocked"_s, u"Аккаунт заблокирован"_s});
    if (!account->verified) {
        sendCode(u"verify"_s, email);
        return okReply({{u"needs_verification"_s, true}, {u"email"_s, email},
            {u"message"_s,
                call.say({u"Confirm your address: we have sent a code to %1"_s.arg(email),
                    u"Подтвердите адрес: мы отправили код на %1"_s.arg(email)})}});
    }
    return signedIn(*account);
}

Reply Accounts::verifyEmail(Call& call)
{
    const QString email = normalised(call.body.requiredText(u"email"_s, maxEmail + 16));
    const QString code = call.body.requiredText(u"code"_s, 16);
    Account* account = byEmail(email);
    // Answers as for a wrong code, without saying that the address has no account.
    if (!account)
        reject(400, u"INVALID_CODE"_s, {u"Wrong code"_s, u"Неверный код"_s}, u"code"_s);
    consumeCode(u"verify"_s, email, code);
    account->verified = true;
    // Confirming the address also signs in, which completes registration, passkey signup and a
    // login that asked for verification.
    return signedIn(*account);
}

Reply Accounts::resendCode(Call& call)
{
    const QString email = normalised(call.body.requiredText(u"email"_s, maxEmail + 16));
    // The answer is the same whether or not the address has an account, so it tells nobody which addresses do.
    if (Account* account = byEmail(email); account && !account->verified)
        sendCode(u"verify"_s, email);
    return messageReply(call.say({u"If the address is registered, we have sent a new code"_s,
        u"Если адрес зарегистрирован, мы отправили новый код"_s}));
}

Reply Accounts::requestPasswordReset(Call& call)
{
    const QString email = normalised(call.body.requiredText(u"email"_s, maxEmail + 16));
    // The reply is the same for known and unknown addresses; only the code depends on the account.
    if (byEmail(email))
        sendCode(u"reset"_s, email);
    return messageReply(
        call.say({u"If the address is registered, we have sent an e-mail with a link to reset the password"_s,
            u"Если адрес зарегистрирован, мы отправили письмо со ссылкой для сброса пароля"_s}));
}

Reply Accounts::setPassword(Call& call)
{
    const QString password = checkedNewPassword(call.body, u"newPassword"_s);
    // Works only for accounts without a password, such as those made by a provider or Telegram
    // sign-in. Replacing a password has to go through changePassword, which asks for the current
    // one.
    if (!call.account->passwordHash.isEmpty())
        reject(400, u"PASSWORD_ALREADY_SET"_s,
            {u"A password is already set; change it instead"_s, u"Пароль уже задан, измените его"_s});
    storePassword(*call.account, password);
    return messageReply(call.say({u"Password set"_s, u"Пароль установлен"_s}));
}

Reply Accounts::changePassword(Call& call)
{
    const QString current = call.body.requiredText(u"currentPassword"_s, maxPassword);
    const QString password = checkedNewPassword(call.body, u"newPassword"_s);
    Account& account = *call.account;
    // A wrong current password is a 400, not a 401: the session itself is fine.
    if (!passwordMatches(current, account.salt, account.passwordHash))
        reject(400, u"WRONG_PASSWORD"_s, {u"The current password is wrong"_s, u"Текущий пароль неверен"_s},
            u"currentPassword"_s);
    storePassword(account, password);
    return messageReply(call.say({u"Password changed"_s, u"Пароль изменён"_s}));
}

Reply Accounts::addEmail(Call& call)
{
    const QString email = checkedEmail(call.body, u"email"_s);
    // An account with only a relay address may get its first real one.
    const bool relay = !m_config.relayEmailDomain.isEmpty() && call.account->email.endsWith(m_config.relayEmailDomain);
    if (!call.account->email.isEmpty() && !relay)
        reject(400, u"EMAIL_ALREADY_SET"_s,
            {u"The account already has an address; change it instead"_s, u"У аккаунта уже есть адрес; измените его"_s});
    if (byEmail(email))
        reject(422, u"EMAIL_TAKEN"_s, {u"This address is already taken"_s, u"Этот адрес уже занят"_s}, u"email"_s);
    // Sent before the address is noted: if sendCode refuses because of its spacing, the earlier
    // pending address stays in place and still matches the code sent to it.
    sendCode(u"add"_s, email);
    m_pendingNewEmail.insert(call.account->id, email);
    return messageReply(call.say({u"We have sent a code to %1"_s.arg(email), u"Мы отправили код на %1"_s.arg(email)}));
}

Reply Accounts::verifyAddEmail(Call& call)
{
    const QString code = call.body.requiredText(u"code"_s, 16);
    // value gives an empty string when nothing is pending. Adding and changing an address share
    // this table, one entry per account, and the purpose "add" or "change" in the code's key keeps
    // the two flows apart.
    const QString email = m_pendingNewEmail.value(call.account->id);
    if (email.isEmpty())
        reject(400, u"NO_PENDING_EMAIL"_s, {u"Enter an address first"_s, u"Сначала укажите адрес"_s});
    // A wrong code leaves the function here with the address still pending, so the user can try
    // again without asking for another code.
    consumeCode(u"add"_s, email, code);
    m_pendingNewEmail.remove(call.account->id);
    call.account->email = email;
    call.account->verified = true;
    return okReply({{u"email"_s, email}, {u"message"_s, call.say({u"Address added"_s, u"Адрес добавлен"_s})}});
}

Reply Accounts::requestEmailChange(Call& call)
{
    const QString email = checkedEmail(call.body, u"newEmail"_s);
    const std::optional<QString> password = call.body.text(u"currentPassword"_s, maxPassword);
    Account& account = *call.account;
    // The password field is optional in the request but required when the account has a password.
    // Accounts that sign in by other means can leave it out.
    if (!account.passwordHash.isEmpty()
        && !(password && passwordMatches(*password, account.salt, account.passwordHash)))
        reject(400, u"WRONG_PASSWORD"_s, {u"The current password is wrong"_s, u"Текущий пароль неверен"_s},
            u"currentPassword"_s);
    // This also catches the account's own current address, so a change to the same address is
    // refused.
    if (byEmail(email))
        reject(422, u"EMAIL_TAKEN"_s, {u"This address is already taken"_s, u"Этот адрес уже занят"_s}, u"newEmail"_s);
    sendCode(u"change"_s, email);
    m_pendingNewEmail.insert(account.id, email);
    return messageReply(call.say({u"We have sent a code to %1"_s.arg(email), u"Мы отправили код на %1"_s.arg(email)}));
}

Reply Accounts::verifyEmailChange(Call& call)
{
    const QString code = call.body.requiredText(u"code"_s, 16);
    const QString email = m_pendingNewEmail.value(call.account->id);
    if (email.isEmpty())
        reject(400, u"NO_PENDING_EMAIL"_s, {u"Enter the new address first"_s, u"Сначала укажите новый адрес"_s});
    consumeCode(u"change"_s, email, code);
    m_pendingNewEmail.remove(call.account->id);
    const QString old = call.account->email;
    call.account->email = email;
    // The account already holds the new address at this point; the "email" field carries the old
    // one, copied above before the change.
    return okReply({{u"email"_s, old}, {u"new_email"_s, email},
        {u"message"_s, call.say({u"Address changed"_s, u"Адрес изменён"_s})}});
}

Reply Accounts::deleteAccount(Call& call)
{
    // Copied first because call.account points at the object erased below and must not be used
    // after that.
    const qint64 id = call.account->id;
    // An account may have several sessions. erase returns the next position, so the loop steps
    // forward itself only when it keeps an entry.
    for (auto it = m_tokens.begin(); it != m_tokens.end();)
        it = it.value() == id ? m_tokens.erase(it) : std::next(it);
    m_accounts.erase(id);
    return messageReply(call.say({u"Account deleted"_s, u"Аккаунт удалён"_s}));
}

Reply Accounts::profile(Call& call)
{
    return okReply({{u"user"_s, userJson(*call.account)}});
}

// ---- Google and Apple ----

QString Accounts::issueProviderToken(const QString& provider, const QString& email)
{
    const QString token = randomToken(48);
    m_providerTokens.insert(token, {provider, normalised(email), m_clock.now().addSecs(600)});
    return token;
}

// As issueProviderToken, but the caller supplies the token text. Accepting the same text again
// replaces the earlier entry and restarts its 10 minutes.
void Accounts::acceptProviderToken(const QString& provider, const QString& token, const QString& email)
{
    m_providerTokens.insert(token, {provider, normalised(email), m_clock.now().addSecs(600)});
}

// Only answers the question: no session is made, and neither the block nor the verification of the
// address is looked at.
bool Accounts::passwordIsRight(const QString& email, const QString& password)
{
    const Account* account = byEmail(email);
    return account && !account->passwordHash.isEmpty()
        && passwordMatches(password, account->salt, account->passwordHash);
}

// A token works once, and only for the provider it was made for. A refused attempt, for instance
// with the wrong provider, leaves it in the table.
std::optional<QString> Accounts::takeProviderToken(const QString& provider, const QString& token)
{
    const auto found = m_providerTokens.constFind(token);
    if (found == m_providerTokens.cend() || found->provider != provider || found->expiresAt <= m_clock.now())
        return std::nullopt;
    // Copied out before the erase, which makes found invalid.
    QString email = found->email;
    m_providerTokens.erase(found);
    return email;
}

// The address ties a provider to an account: an existing account with it is reused and gains the
// provider's flag, otherwise one is made without a password.
Account& Accounts::accountForProvider(const QString& provider, const QString& email)
{
    Account* account = byEmail(email);
    if (!account)
        account = &create(email, std::nullopt, true);
    account->verified = true;
    (provider == u"apple"_s ? account->apple : account->google) = true;
    return *account;
}

Reply Accounts::google(Call& call)
{
    const QString token = call.body.requiredText(u"id_token"_s, 4096);
    const std::optional<QString> email = takeProviderToken(u"google"_s, token);
    if (!email)
        reject(401, u"INVALID_TOKEN"_s, {u"The Google token is not valid"_s, u"Токен Google недействителен"_s});
    return signedIn(accountForProvider(u"google"_s, *email));
}

// Also the reply of link and unlink, so the client sees the new state at once. Password, Google
// and Apple are true or false, while passkeys and Telegram are counts.
Reply Accounts::signInMethods(Call& call)
{
    const Account& account = *call.account;
    return okReply({{u"methods"_s,
        QJsonObject {
            {u"password"_s, !account.passwordHash.isEmpty()},
            {u"google"_s, account.google},
            {u"apple"_s, account.apple},
            {u"passkeys"_s, qint64(account.passkeys.size())},
            {u"telegram"_s, account.telegramUsername ? 1 : 0},
        }}});
}

Reply Accounts::link(Call& call)
{
    const QString provider = call.params.at(0);
    if (provider != u"google"_s && provider != u"apple"_s)
        reject(404, u"UNKNOWN_PROVIDER"_s, {u"Unknown sign-in method"_s, u"Неизвестный способ входа"_s});
    // The two providers use different field names for the token. The provider was checked above,
    // so whatever is not Apple here is Google.
    const QString token = call.body.requiredText(provider == u"apple"_s ? u"identity_token"_s : u"id_token"_s, 4096);
    // A bad token is a 400: the session that asks is still good.
    if (!takeProviderToken(provider, token))
        reject(400, u"INVALID_TOKEN"_s, {u"The token is not valid"_s, u"Токен недействителен"_s});
    (provider == u"apple"_s ? call.account->apple : call.account->google) = true;
    return signInMethods(call);
}

Reply Accounts::unlink(Call& call)
{
    const QString provider = call.params.at(0);
    if (provider != u"google"_s && provider != u"apple"_s)
        reject(404, u"UNKNOWN_PROVIDER"_s, {u"Unknown sign-in method"_s, u"Неизвестный способ входа"_s});
    // A reference, so that clearing it below changes the account itself.
    bool& linked = provider == u"apple"_s ? call.account->apple : call.account->google;
    if (!linked)
        reject(400, u"NOT_LINKED"_s, {u"This sign-in method is not linked"_s, u"Этот способ входа не привязан"_s});
    // The method to be removed is still included in the count, so 1 means it is the only one. With
    // Google and one passkey the count is 2 and Google may go; after that the passkey is the only
    // one left.
    if (signInMethodCount(*call.account) <= 1)
        reject(400, u"LAST_METHOD"_s,
            {u"You cannot unlink your only sign-in method"_s, u"Нельзя отвязать единственный способ входа"_s});
    linked = false;
    return signInMethods(call);
}

// ---- Passkeys ----

QString Accounts::takeChallenge(const QJsonObject& credential, const QString& type, std::optional<qint64> accountId)
{
    const Body response(Body(credential).object(u"response"_s).value_or(QJsonObject()));
    const std::optional<QByteArray> clientData = fromBase64Url(response.requiredText(u"clientDataJSON"_s, 8192));
    // Data that cannot be decoded becomes an empty object. Its type is then empty and matches
    // neither ceremony, so it ends in the same rejection as an outdated challenge.
    const QJsonObject client = clientData ? QJsonDocument::fromJson(*clientData).object() : QJsonObject();
    const QString challenge = client.value(u"challenge"_s).toString();
    const auto found = m_challenges.constFind(challenge);
    if (client.value(u"type"_s).toString() != type || found == m_challenges.cend() || found->expiresAt <= m_clock.now()
        || found->accountId != accountId)
        reject(400, u"INVALID_CHALLENGE"_s,
            {u"The passkey request has expired, please try again"_s,
                u"Запрос ключа доступа устарел, попробуйте ещё раз"_s});
    // Removed before the caller verifies the signature, so after a failed verification the client
    // has to fetch new options.
    m_challenges.erase(found);
    return challenge;
}

Reply Accounts::passkeyLoginOptions(Call&)
{
    const QString challenge = randomToken();
    // No account is attached because nobody is known yet. The entry lasts 300 seconds, longer than
    // the 60000 milliseconds the client is given as timeout.
    m_challenges.insert(challenge, {m_clock.now().addSecs(300), std::nullopt});
    return okReply({{u"options"_s,
        QJsonObject {
            {u"challenge"_s, challenge},
            {u"timeout"_s, 60000},
            {u"rp_id"_s, m_config.site},
            {u"allow_credentials"_s, QJsonArray()},
            {u"user_verification"_s, u"preferred"_s},
        }}});
}

Reply Accounts::passkeyLoginVerify(Call& call)
{
    const Body credential(call.body.object(u"credential"_s).value_or(QJsonObject()));
    const QString id = credential.requiredText(u"id"_s, 1024);
    const Body response(credential.object(u"response"_s).value_or(QJsonObject()));
    const auto authenticatorData = fromBase64Url(response.requiredText(u"authenticatorData"_s, 4096));
    const auto signature = fromBase64Url(response.requiredText(u"signature"_s, 4096));
    const auto clientData = fromBase64Url(response.requiredText(u"clientDataJSON"_s, 8192));
    // Fields that cannot be decoded are refused before takeChallenge, so they do not use up the
    // challenge.
    if (!authenticatorData || !signature || !clientData)
        reject(400, u"INVALID_CREDENTIAL"_s, {u"The passkey did not match"_s, u"Ключ доступа не подошёл"_s});
    const QString challenge = takeChallenge(credential.json(), u"webauthn.get"_s, std::nullopt);
    // Searches the passkeys of all accounts, as the credential id is all that names the user.
    // passkeyRegisterVerify refuses an id that is already stored, so at most one passkey matches.
    // The references are not const because the match is updated below.
    for (auto& [accountId, account] : m_accounts)
        for (Passkey& passkey : account.passkeys)
            if (passkey.credentialId == id) {
                try {
                    // Assigned only when verification succeeds: a Refusal thrown inside leaves the
                    // stored counter as it was. The new value is what the next sign-in is compared
                    // with.
                    passkey.signCount = webauthn::verifyAssertion(*authenticatorData, *clientData, *signature,
                        passkey.publicKey, passkey.signCount,
                        {u"webauthn.get"_s, challenge, m_config.site, u"https://"_s + m_config.site});
                } catch (const webauthn::Refusal& refusal) {
                    // The exact reason goes to the console only; the client gets the general
                    // answer.
                    say(u"🔒 A passkey sign-in was refused: %1"_s.arg(refusal.why));
                    reject(
                        400, u"INVALID_CREDENTIAL"_s, {u"The passkey did not match"_s, u"Ключ доступа не подошёл"_s});
                }
                passkey.lastUsedAt = m_clock.now();
                return signedIn(account);
            }
    reject(
        400, u"UNKNOWN_CREDENTIAL"_s, {u"This passkey is not registered"_s, u"Этот ключ доступа не зарегистрирован"_s});
}

Reply Accounts::passkeyRegisterOptions(Call& call)
{
    const Account& account = *call.account;
    const QString challenge = randomToken();
    // Bound to the account, so only the same account can complete the registration.
    m_challenges.insert(challenge, {m_clock.now().addSecs(300), account.id});
    // Lists the passkeys the account already has, which tells an authenticator that holds one of
    // them not to make a second.
    QJsonArray exclude;
    for (const Passkey& passkey : account.passkeys)
        exclude.append(QJsonObject {{u"id"_s, passkey.credentialId}, {u"type"_s, u"public-key"_s}});
    // An account without an address, as after a Telegram sign-in, still needs a name for the
    // passkey prompt: account 17 becomes "user-17".
    const QString userName = account.email.isEmpty() ? u"user-%1"_s.arg(account.id) : account.email;
    return okReply({{u"options"_s,
        QJsonObject {
            {u"challenge"_s, challenge},
            {u"rp"_s, QJsonObject {{u"name"_s, u"Tavik VPN"_s}, {u"id"_s, m_config.site}}},
            {u"user"_s,
                QJsonObject {{u"id"_s, base64Url(QByteArray::number(account.id))}, {u"name"_s, userName},
                    {u"display_name"_s, account.name.value_or(userName)}}},
            {u"pub_key_cred_params"_s, QJsonArray {QJsonObject {{u"alg"_s, -7}, {u"type"_s, u"public-key"_s}}}},
            {u"timeout"_s, 60000},
            {u"exclude_credentials"_s, exclude},
            {u"authenticator_selection"_s,
                QJsonObject {{u"resident_key"_s, u"required"_s}, {u"user_verification"_s, u"preferred"_s},
                    {u"require_resident_key"_s, true}}},
            {u"attestation"_s, u"none"_s},
        }}});
}

// Goes from cheap to costly: required fields, decoding, challenge, then the cryptographic check.
// The passkey is stored only after all of them and the duplicate search have passed.
Reply Accounts::passkeyRegisterVerify(Call& call)
{
    const Body credential(call.body.object(u"credential"_s).value_or(QJsonObject()));
    const QString id = credential.requiredText(u"id"_s, 1024);
    const QString name = call.body.requiredText(u"name"_s, 100);
    const Body response(credential.object(u"response"_s).value_or(QJsonObject()));
    const auto attestation = fromBase64Url(response.requiredText(u"attestationObject"_s, 16384));
    const auto clientData = fromBase64Url(response.requiredText(u"clientDataJSON"_s, 8192));
    if (!attestation || !clientData)
        reject(400, u"INVALID_CREDENTIAL"_s, {u"The passkey did not match"_s, u"Ключ доступа не подошёл"_s});
    const QString challenge = takeChallenge(credential.json(), u"webauthn.create"_s, call.account->id);
    webauthn::NewCredential made;
    try {
        made = webauthn::verifyRegistration(
            *attestation, *clientData, {u"webauthn.create"_s, challenge, m_config.site, u"https://"_s + m_config.site});
    } catch (const webauthn::Refusal& refusal) {
        say(u"🔒 A new passkey was refused: %1"_s.arg(refusal.why));
        reject(400, u"INVALID_CREDENTIAL"_s, {u"The passkey did not match"_s, u"Ключ доступа не подошёл"_s});
    }
    // The id the client names is the one the authenticator made.
    if (base64Url(made.id) != id)
        reject(400, u"INVALID_CREDENTIAL"_s, {u"The passkey did not match"_s, u"Ключ доступа не подошёл"_s});
    // Looks through all accounts, not just this one, because passkeyLoginVerify finds the account
    // by credential id alone.
    for (const auto& [accountId, account] : m_accounts)
        for (const Passkey& passkey : account.passkeys)
            if (passkey.credentialId == id)
                reject(422, u"CREDENTIAL_EXISTS"_s,
                    {u"This passkey is already registered"_s, u"Этот ключ доступа уже зарегистрирован"_s});
    // A passkey has two ids: a number of our own, used by the list and delete endpoints, and the
    // authenticator's credential id, used for sign-in. The empty optional is lastUsedAt, set at
    // the first sign-in.
    call.account->passkeys.append(
        {m_nextPasskeyId++, id, name, m_clock.now(), std::nullopt, made.publicKey, made.signCount});
    return messageReply(call.say({u"Passkey added"_s, u"Ключ доступа добавлен"_s}));
}

Reply Accounts::passkeyList(Call& call)
{
    QJsonArray list;
    for (const Passkey& passkey : call.account->passkeys) {
        QJsonObject item {{u"id"_s, passkey.id}, {u"name"_s, passkey.name}, {u"device_type"_s, u"singleDevice"_s},
            {u"backed_up"_s, false}, {u"created_at"_s, apiDate(passkey.createdAt)}};
        if (passkey.lastUsedAt)
            item.insert(u"last_used_at"_s, apiDate(*passkey.lastUsedAt));
        list.append(item);
    }
    return okReply({{u"passkeys"_s, list}});
}

Reply Accounts::passkeyDelete(Call& call)
{
    bool ok = false;
    const qint64 id = call.params.at(0).toLongLong(&ok);
    QList<Passkey>& passkeys = call.account->passkeys;
    // When the segment is not a number, ok is false and the loop does not run, so the answer is
    // 404. The same happens for another account's passkey, as only the caller's own list is
    // searched.
    for (qsizetype i = 0; ok && i < passkeys.size(); ++i)
        if (passkeys[i].id == id) {
            passkeys.removeAt(i);
            return messageReply(call.say({u"Passkey deleted"_s, u"Ключ доступа удалён"_s}));
        }
    reject(404, u"NOT_FOUND"_s, {u"Passkey not found"_s, u"Ключ доступа не найден"_s});
}

// Starts an account without a password. The passkey itself comes later: verifyEmail turns the code
// into a session, and with that the client calls the passkey register endpoints. An unconfirmed
// account with the address is reused as it is.
Reply Accounts::passkeySignupBegin(Call& call)
{
    const QString email = checkedEmail(call.body, u"email"_s);
    Account* account = byEmail(email);
    if (account && account->verified)
        reject(422, u"EMAIL_TAKEN"_s,
            {u"An account with this address already exists"_s, u"Аккаунт с этим адресом уже существует"_s}, u"email"_s);
    if (!account)
        create(email, std::nullopt, false);
    sendCode(u"verify"_s, email);
    return okReply({{u"needs_verification"_s, true}, {u"email"_s, email},
        {u"message"_s,
            call.say({u"We have sent a confirmation code to %1"_s.arg(email),
                u"Мы отправили код подтверждения на %1"_s.arg(email)})}});
}

// ---- Telegram and the device code ----

Reply Accounts::telegramCode(Call&)
{
    // The alphabet leaves out I, O, 0 and 1, which are easily mixed up when read or typed.
    const QString code = randomCode(10, u"ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    m_telegramCodes.insert(code, {m_clock.now().addSecs(300), std::nullopt, std::nullopt});
    say(u"🤖 The bot waits for code %1: answer it at https://%2/bot?start=login_%1"_s.arg(code, m_config.site));
    return okReply({{u"code"_s, code}, {u"bot_username"_s, botUsername}});
}

// Polled by the client. Waiting and expired are normal 200 replies with success false, not errors.
// An unknown code, and one already exchanged for a session, also read as "expired".
Reply Accounts::telegramCheck(Call& call)
{
    const auto found = m_telegramCodes.constFind(call.params.at(0));
    if (found == m_telegramCodes.cend() || found->expiresAt <= m_clock.now())
        return jsonReply(200, QJsonObject {{u"success"_s, false}, {u"status"_s, u"expired"_s}});
    if (!found->telegramUsername)
        return jsonReply(200, QJsonObject {{u"success"_s, false}, {u"status"_s, u"pending"_s}});
    // Copied because the erase on the next line destroys the entry. The code is used up here, by
    // the poll that delivers the session.
    const QString username = *found->telegramUsername;
    m_telegramCodes.erase(found);
    Account* account = nullptr;
    for (auto& [id, each] : m_accounts)
        if (each.telegramUsername == username)
            account = &each;
    if (!account) {
        // The first sign-in with a Telegram name makes the account, with an empty address;
        // addEmail can give it one later.
        account = &create({}, std::nullopt, true);
        account->telegramUsername = username;
    }
    Reply reply = signedIn(*account);
    // signedIn builds a finished reply, so its body is parsed again to add the status the polling
    // client waits for. A blocked account never gets this far, as signedIn rejects.
    QJsonObject object = QJsonDocument::fromJson(reply.body).object();
    object.insert(u"status"_s, u"confirmed"_s);
    return jsonReply(200, object);
}

// Only notes who answered; the entry stays, and the client's next telegramCheck turns it into a
// session. False means the code is unknown or has run out.
bool Accounts::confirmTelegramLogin(const QString& code, const QString& telegramUsername)
{
    const auto found = m_telegramCodes.find(code);
    if (found == m_telegramCodes.end() || found->expiresAt <= m_clock.now())
        return false;
    found->telegramUsername = telegramUsername;
    return true;
}

Reply Accounts::telegramLinkCode(Call& call)
{
    const QString code = randomCode(10, u"ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    const QDateTime expires = m_clock.now().addSecs(600);
    // A table separate from the sign-in codes: here the account is known from the start and the
    // Telegram name is what is missing, so a code of one kind is not accepted as the other.
    m_telegramLinkCodes.insert(code, {expires, call.account->id, std::nullopt});
    return okReply({{u"code"_s, code}, {u"deep_link"_s, u"https://t.me/%1?start=link_%2"_s.arg(botUsername, code)},
        {u"expires_at"_s, apiDate(expires)}});
}

// Unlike a sign-in code, a link code takes effect at once, with no poll to follow, so it is used
// up here.
bool Accounts::confirmTelegramLink(const QString& code, const QString& telegramUsername)
{
    const auto found = m_telegramLinkCodes.constFind(code);
    if (found == m_telegramLinkCodes.cend() || found->expiresAt <= m_clock.now())
        return false;
    Account* account = byId(found->accountId.value_or(0));
    m_telegramLinkCodes.erase(found);
    // The account can be deleted while its code waits. The code is already gone by then, so a
    // repeat also returns false.
    if (!account)
        return false;
    account->telegramUsername = telegramUsername;
    return true;
}

Reply Accounts::telegramUnlink(Call& call)
{
    if (!call.account->telegramUsername)
        reject(400, u"NOT_LINKED"_s, {u"Telegram is not linked"_s, u"Telegram не привязан"_s});
    if (signInMethodCount(*call.account) <= 1)
        reject(400, u"LAST_METHOD"_s,
            {u"You cannot unlink your only sign-in method"_s, u"Нельзя отвязать единственный способ входа"_s});
    call.account->telegramUsername.reset();
    return messageReply(call.say({u"Telegram unlinked"_s, u"Telegram отвязан"_s}));
}

Reply Accounts::deviceCode(Call&)
{
    const QString alphabet = u"ABCDEFGHJKLMNPQRSTUVWXYZ23456789"_s;
    // Two groups of four with a dash, as in "ABCD-2345". The dash is part of the key, so checking
    // and confirming must include it.
    const QString code = randomCode(4, alphabet) + u'-' + randomCode(4, alphabet);
    m_deviceCodes.insert(code, {m_clock.now().addSecs(600), std::nullopt, std::nullopt});
    say(u"🔑 Device code %1 waits: confirm it at https://%2/device?code=%1"_s.arg(code, m_config.site));
    return okReply({{u"code"_s, code}});
}

Reply Accounts::deviceCheck(Call& call)
{
    const auto found = m_deviceCodes.constFind(call.params.at(0));
    if (found == m_deviceCodes.cend() || found->expiresAt <= m_clock.now())
        return jsonReply(200, QJsonObject {{u"success"_s, false}, {u"status"_s, u"expired"_s}});
    // Two cases read as "pending": nobody has confirmed yet, or the account that was confirmed has
    // since been deleted. The second lasts until the code expires.
    Account* account = found->accountId ? byId(*found->accountId) : nullptr;
    if (!account)
        return jsonReply(200, QJsonObject {{u"success"_s, false}, {u"status"_s, u"pending"_s}});
    // account points into m_accounts, not into this entry, so it stays usable after the erase. A
    // blocked account uses up its code as well.
    m_deviceCodes.erase(found);
    if (account->blocked)
        reject(403, u"USER_BLOCKED"_s, {u"The account is blocked"_s, u"Аккаунт заблокирован"_s});
    // Carries no user object, unlike signedIn; the device gets it from the profile endpoint with
    // the new token.
    return okReply({{u"status"_s, u"confirmed"_s}, {u"token"_s, issueToken(*account)}});
}

// Attaches an existing account with a confirmed address to the waiting code; deviceCheck then
// hands out the token. Returns false and changes nothing if the code is unknown or expired or no
// such account exists.
bool Accounts::confirmDeviceCode(const QString& code, const QString& email)
{
    const auto found = m_deviceCodes.find(code);
    Account* account = byEmail(email);
    if (found == m_deviceCodes.end() || found->expiresAt <= m_clock.now() || !account || !account->verified)
        return false;
    found->accountId = account->id;
    return true;
}

// ---- Control ----

std::optional<QString> Accounts::lastCodeFor(const QString& email) const
{
    const auto found = m_lastCodes.constFind(normalised(email));
    return found == m_lastCodes.cend() ? std::nullopt : std::optional(*found);
}

// The password as seeded: changing it through the service does not update this copy.
std::optional<QString> Accounts::seededPassword(const QString& email) const
{
    const auto found = m_seededPasswords.constFind(normalised(email));
    return found == m_seededPasswords.cend() ? std::nullopt : std::optional(*found);
}

// An empty endsAt removes the subscription, so the status becomes "none" whatever the plan. An
// address without an account is ignored silently.
void Accounts::setSubscription(const QString& email, const QString& plan, std::optional<QDateTime> endsAt)
{
    if (Account* account = byEmail(email)) {
        account->plan = plan;
        account->subscriptionEndsAt = endsAt;
    }
}

// Takes effect at the next sign-in, where login, signedIn and deviceCheck read the flag.
void Accounts::setBlocked(const QString& email, bool blocked)
{
    if (Account* account = byEmail(email))
        account->blocked = blocked;
}

// Pointers and references to accounts obtained earlier are invalid after this. Clearing m_lastSent
// lets a code be requested at once. The id counters are not set back, so the seeded accounts get
// new ids and an id from before the reset finds nothing.
void Accounts::reset()
{
    m_accounts.clear();
    m_tokens.clear();
    m_codes.clear();
    m_lastCodes.clear();
    m_lastSent.clear();
    m_pendingNewEmail.clear();
    m_seededPasswords.clear();
    m_providerTokens.clear();
    m_challenges.clear();
    m_deviceCodes.clear();
    m_telegramCodes.clear();
    m_telegramLinkCodes.clear();
    seed();
}

// Two ready accounts: one that can connect and one whose subscription has run out. Their passwords are made anew
// each time the service starts and are shown on the console.
void Accounts::seed()
{
    const auto add = [this](const QString& email, const QString& plan, qint64 days) {
        const QString password = randomCode(12, u"abcdefghijkmnpqrstuvwxyz23456789");
        Account& account = create(email, password, true);
        account.plan = plan;
        // Replaces the trial end that create has set. With -5 the end lies in the past, so the
        // second account reports "expired" although its plan is "active".
        account.subscriptionEndsAt = m_clock.now().addDays(days);
        m_seededPasswords.insert(email, password);
        say(u"👤 %1 (%2), password %3"_s.arg(email, plan, password));
    };
    add(u"demo@tavik.test"_s, u"active"_s, 30);
    add(u"expired@tavik.test"_s, u"active"_s, -5);
}

// The console callback is optional; without one the line is dropped.
void Accounts::say(const QString& line) const
{
    if (m_config.console)
        m_config.console(line);
}

} // namespace tavik::sandbox
