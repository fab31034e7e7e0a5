/*
 * Runs the e-mail side of the sign-in screen: signing in, registering, verifying an address and
 * resetting a password, plus the shared steps the other sign-in methods end in. The public slots
 * check their input at once and spawn a coroutine in m_flows; that coroutine raises its busy flag
 * if it has one, awaits the service, and turns the reply into an error, a notice or a sign-in.
 * Sign-ins meet in completeSignIn, which lets one through and ignores later ones until shown()
 * lowers m_isAuthenticated again. Cancelled is rethrown everywhere, after the busy flag is
 * lowered, and is not shown as an error.
 */
#include "screens/signin/LoginModel.h"

#include "BuildSettings.h"
#include "api/APIClient.h"
#include "api/APIError.h"
#include "base/Error.h"
#include "base/Localization.h"
#include "base/Text.h"
#include "models/DeviceIdentity.h"
#include "models/KeychainManager.h"
#include "platform/UrlOpener.h"

#include <QUrl>

#include <algorithm>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

// Demanded when signing in as well as when registering. The first point of passwordStrengthScore,
// length > 7, falls at the same bound, so a change here belongs there too.
constexpr int minimumPasswordLength = 8;

bool containsCodePointOf(const QString& text, QChar::Category category)
{
    // Whole code points, not UTF-16 units: a capital outside the basic plane, such as U+10400, is
    // stored as two surrogates, and neither of them has the category of an uppercase letter.
    const auto codePoints = text.toUcs4();
    return std::ranges::any_of(codePoints, [category](char32_t c) { return QChar::category(c) == category; });
}

} // namespace

LoginModel::LoginModel(Services services, QObject* parent)
    : QObject(parent)
    , m_services(services)
{
}

LoginModel::~LoginModel() = default;

void LoginModel::setEmail(const QString& email)
{
    if (email == m_email)
        return;
    m_email = email;
    Q_EMIT emailChanged();
}

// The strength is derived from the password, so it is measured before and after the change and
// announced only when it moved. While registering, going from "abcdefg" to "abcdefgh" lifts it
// from 0 to 1; while signing in it stays 0 and no strength signal goes out.
void LoginModel::setPassword(const QString& password)
{
    if (password == m_password)
        return;
    const int score = passwordStrengthScore();
    m_password = password;
    Q_EMIT passwordChanged();
    if (passwordStrengthScore() != score)
        Q_EMIT passwordStrengthChanged();
}

// One point each for 8 characters, for 12, for a capital and for a decimal digit, so 0 to 4.
// "Password1" has 9 characters, a capital and a digit and scores 3. A short lowercase password
// such as "abc" scores 0, the same as an empty one or as sign-in mode.
int LoginModel::passwordStrengthScore() const
{
    if (!m_isRegistering || m_password.isEmpty())
        return 0;
    const qsizetype length = text::characterCount(m_password);
    return int(length > 7) + int(length > 11) + int(containsCodePointOf(m_password, QChar::Letter_Uppercase))
        + int(containsCodePointOf(m_password, QChar::Number_DecimalDigit));
}

// Returns a localization key rather than the translated text, unlike the errors here, which go
// through localized first. A score of 0 has no label.
QString LoginModel::passwordStrengthLabel() const
{
    switch (passwordStrengthScore()) {
    case 1:
        return u"password.strength.weak"_s;
    case 2:
        return u"password.strength.fair"_s;
    case 3:
        return u"password.strength.good"_s;
    case 4:
        return u"password.strength.strong"_s;
    default:
        return {};
    }
}

// The prompt edits an address of its own, so what is typed there leaves the form's m_email alone.
void LoginModel::setResetEmail(const QString& email)
{
    if (email == m_resetEmail)
        return;
    m_resetEmail = email;
    Q_EMIT resetEmailChanged();
}

void LoginModel::setVerificationCode(const QString& code)
{
    if (code == m_verificationCode)
        return;
    m_verificationCode = code;
    Q_EMIT verificationCodeChanged();
}

// ---- The form ----

void LoginModel::submitEmailForm()
{
    // The button is disabled while a sign-in runs, but Enter in the password field is not: one request at a time.
    if (m_isLoading)
        return;
    // In this order, and on the text as typed: an address of spaces is the service's to refuse.
    std::optional<QString> problem;
    if (m_email.isEmpty())
        problem = localized("login.enter_email");
    else if (m_password.isEmpty())
        problem = localized("login.enter_password");
    else if (text::characterCount(m_password) < minimumPasswordLength)
        problem = localized("login.password_min");
    if (problem) {
        showError(*problem);
        return;
    }
    m_flows.spawn(u"E-mail sign-in"_s, [this](std::stop_token stop) { return authenticateWithEmail(std::move(stop)); });
}

void LoginModel::toggleRegistrationMode()
{
    // The score counts only while registering, so switching the mode can change it with the
    // password untouched: "Password1" goes from 0 to 3 on entering registration, and back to 0 on
    // leaving it.
    const int score = passwordStrengthScore();
    m_isRegistering = !m_isRegistering;
    Q_EMIT isRegisteringChanged();
    if (passwordStrengthScore() != score)
        Q_EMIT passwordStrengthChanged();
    // The form folds away with each switch, but the address and password already typed are kept.
    if (m_showEmailPasswordForm) {
        m_showEmailPasswordForm = false;
        Q_EMIT showEmailPasswordFormChanged();
    }
    clearError();
}

void LoginModel::toggleEmailPasswordForm()
{
    m_showEmailPasswordForm = !m_showEmailPasswordForm;
    Q_EMIT showEmailPasswordFormChanged();
}

Task<> LoginModel::authenticateWithEmail(std::stop_token stop)
{
    setLoading(true);
    clearError();
    try {
        Outcome outcome;
        if (m_isRegistering)
            outcome = co_await registerAccount(stop);
        else
            outcome = co_await signIn(stop);
        // Nothing may be awaited after this: decide can reach completeSignIn, which cancels
        // m_flows, the group this very run belongs to, and a later await could then end in
        // Cancelled.
        decide(outcome);
    } catch (const Cancelled&) {
        setLoading(false);
        throw;
    } catch (const APIError& error) {
        // The service refuses a wrong address or password as unauthorised, which would otherwise read "sign in
        // again" to someone who is signing in.
        if (error.kind() == APIError::Kind::unauthorized && !m_isRegistering)
            showError(localized("login.wrong_credentials"));
        else
            showError(error.errorDescription());
    } catch (const std::exception& error) {
        showUnexpectedError(error);
    }
    setLoading(false);
}

Task<LoginModel::Outcome> LoginModel::signIn(std::stop_token stop)
{
    // The client keeps the token itself and says whether the keychain took it.
    const SignInResult<AuthResponse> result = co_await m_services.api.login(m_email, m_password, stop);
    // The three token states become two flags. When the service gave no token both are false, and
    // decide falls through to the service's message.
    co_return Outcome {result.reply.needsVerification.value_or(false), result.reply.email,
        result.token == TokenStorage::stored, result.token == TokenStorage::refused, result.reply.message};
}

// Unlike login, this goes through the plain request call, so the token in the reply is stored
// here. A reply without one leaves both token flags false, which is the expected case when the
// address must be verified first.
Task<LoginModel::Outcome> LoginModel::registerAccount(std::stop_token stop)
{
    const QJsonObject body {
        {u"email"_s, m_email}, {u"password"_s, m_password}, {u"device_id"_s, m_services.identity.currentHWID()}};
    APIClient::Call call = APIClient::post(u"/auth/register"_s, body);
    call.requiresAuth = false;
    const AuthResponse reply = co_await m_services.api.request<AuthResponse>(std::move(call), stop);
    Outcome outcome {reply.needsVerification.value_or(false), reply.email, false, false, reply.message};
    if (reply.token) {
        // Stored exactly as received, and counted only when it reads back the same.
        KeychainManager& keychain = m_services.keychain;
        outcome.tokenStored = keychain.save(*reply.token, KeychainManager::kAuthToken)
            && keychain.read(KeychainManager::kAuthToken) == reply.token;
        outcome.tokenRefused = !outcome.tokenStored;
    }
    co_return outcome;
}

// The order matters: a needed verification wins even when a token was stored, so such an account
// is not signed in before its code is confirmed. With no verification and no token, the service's
// message is shown, or a general failure text if it sent none.
void LoginModel::decide(const Outcome& outcome)
{
    if (outcome.needsVerification) {
        showVerificationStep(outcome.verificationEmail.value_or(m_email));
        return;
    }
    if (outcome.tokenStored) {
        completeSignIn();
        return;
    }
    // A token the keychain would not keep is no sign-in: the next start would find no session.
    if (outcome.tokenRefused) {
        showError(localized("login.token_error"));
        return;
    }
    showError(outcome.message.value_or(localized("login.failed")));
}

// ---- The password reset ----

void LoginModel::openResetPrompt()
{
    setResetEmail(m_email);
    m_showingResetAlert = true;
    Q_EMIT showingResetAlertChanged();
}

void LoginModel::cancelResetPrompt()
{
    if (!m_showingResetAlert)
        return;
    m_showingResetAlert = false;
    Q_EMIT showingResetAlertChanged();
}

// The prompt closes before the address is looked at, so a blank one, "  " for instance, closes it
// and sends nothing.
void LoginModel::sendResetRequest()
{
    cancelResetPrompt();
    const QString email = m_resetEmail.trimmed();
    if (email.isEmpty())
        return;
    m_flows.spawn(u"Password reset"_s,
        [this, email](std::stop_token stop) { return requestPasswordReset(email, std::move(stop)); });
}

// The address is taken by value because the coroutine outlives the call that started it; a
// reference could dangle after the first suspension. Results go to the status alert, not to the
// form's error.
Task<> LoginModel::requestPasswordReset(QString email, std::stop_token stop)
{
    try {
        // The service's own words, whether it reports success or not.
        const MessageResponse reply = co_await m_services.api.requestPasswordReset(email, stop);
        showStatus(reply.message);
    } catch (const Cancelled&) {
        throw;
    } catch (const APIError& error) {
        showStatus(localized("login.error_format").arg(error.errorDescription()));
    } catch (const std::exception& error) {
        showStatus(unexpectedErrorText(error));
    }
}

void LoginModel::dismissStatusAlert()
{
    if (!m_showingStatusAlert)
        return;
    m_showingStatusAlert = false;
    Q_EMIT statusChanged();
}

// Signals even when the text is the same as before, so a second identical reply opens the alert
// again.
void LoginModel::showStatus(const QString& message)
{
    m_statusMessage = message;
    m_showingStatusAlert = true;
    Q_EMIT statusChanged();
}

// ---- The verification step ----

void LoginModel::confirmVerificationCode()
{
    if (m_isVerifying)
        return;
    const QString code = m_verificationCode.trimmed();
    if (code.isEmpty()) {
        showError(localized("verify.enter_code"));
        return;
    }
    m_flows.spawn(u"E-mail verification"_s,
        [this, code](std::stop_token stop) { return verifyEmailCode(code, std::move(stop)); });
}

Task<> LoginModel::verifyEmailCode(QString code, std::stop_token stop)
{
    setVerifying(true);
    clearError();
    try {
        const SignInResult<VerifyEmailResponse> result
            = co_await m_services.api.verifyEmail(m_verificationEmail, code, stop);
        // A reply that claims success but brings no token is treated as a wrong code, since there
        // would be no session to go on with.
        if (!result.reply.success || result.token == TokenStorage::notGiven) {
            showError(localized("verify.invalid_code"));
        } else if (result.token == TokenStorage::refused) {
            showError(localized("login.token_error"));
        } else {
            // A passkey sign-up makes its passkey now that the account has a session; whatever becomes of it, the
            // account is signed in.
            if (m_pendingPasskeyAfterVerify) {
                // Lowered before the await, so a later confirmation does not start a second
                // passkey registration.
                m_pendingPasskeyAfterVerify = false;
                Q_EMIT pendingPasskeyChanged();
                // Has to finish before completeSignIn, which cancels m_flows and with it this run.
                // Failures other than Cancelled are swallowed inside registerPasskey, so they do
                // not keep the account from being signed in.
                co_await registerPasskey(stop);
            }
            completeSignIn();
        }
    } catch (const Cancelled&) {
        setVerifying(false);
        throw;
    } catch (const APIError& error) {
        showError(error.errorDescription());
    } catch (const std::exception& error) {
        showUnexpectedError(error);
    }
    setVerifying(false);
}

void LoginModel::resendVerificationCode()
{
    if (m_isResending)
        return;
    m_flows.spawn(u"Verification code resend"_s,
        [this](std::stop_token stop) { return runResendVerificationCode(std::move(stop)); });
}

Task<> LoginModel::runResendVerificationCode(std::stop_token stop)
{
    setResending(true);
    // The old notice goes first, which also lets a second success in a row signal again:
    // setVerificationNotice stays silent for an unchanged text and style. The style is passed back
    // as it is, since nothing is shown in it.
    setVerificationNotice(std::nullopt, m_verificationNoticeStyle);
    clearError();
    try {
        const MessageResponse reply = co_await m_services.api.resendCode(m_verificationEmail, stop);
        if (reply.success)
            setVerificationNotice(localized("verify.resend_success"), VerificationResendStyle::success);
        else
            showError(localized("api.server_error"));
    } catch (const Cancelled&) {
        setResending(false);
        throw;
    } catch (const APIError& error) {
        // The request may have reached the service before the network failed: a code may be on its way.
        if (error.kind() == APIError::Kind::networkError)
            setVerificationNotice(localized("verify.resend_uncertain"), VerificationResendStyle::notice);
        else
            showError(error.errorDescription());
    } catch (const std::exception& error) {
        showUnexpectedError(error);
    }
    setResending(false);
}

// Code, notice and error are emptied so that the next visit to the step starts clean; the address
// stays until showVerificationStep replaces it.
void LoginModel::leaveVerification()
{
    m_showVerification = false;
    Q_EMIT showVerificationChanged();
    setVerificationCode({});
    setVerificationNotice(std::nullopt, m_verificationNoticeStyle);
    clearError();
}

// ---- The legal pages ----

void LoginModel::openPrivacyPolicy()
{
    m_services.urls.open(QUrl(settings::privacyUrl));
}

void LoginModel::openTerms()
{
    m_services.urls.open(QUrl(settings::termsUrl));
}

// ---- Shared steps ----

void LoginModel::showError(const QString& text)
{
    // No comparison with the previous text: the same failure twice in a row is announced twice.
    m_errorMessage = text;
    m_showError = true;
    Q_EMIT errorChanged();
}

void LoginModel::showUnexpectedError(const std::exception& error)
{
    showError(unexpectedErrorText(error));
}

void LoginModel::clearError()
{
    if (!m_errorMessage && !m_showError)
        return;
    m_errorMessage.reset();
    m_showError = false;
    Q_EMIT errorChanged();
}

// Our own Error carries a description as a QString; any other exception offers only the bytes of
// what(), which are read as UTF-8.
QString LoginModel::unexpectedErrorText(const std::exception& error)
{
    const auto* described = dynamic_cast<const Error*>(&error);
    return localized("login.error_format").arg(described ? described->description() : QString::fromUtf8(error.what()));
}

void LoginModel::completeSignIn()
{
    if (m_isAuthenticated)
        return;
    // Raised before the cancelling and the signals, so a call that comes back in through one of
    // them returns at the guard above.
    m_isAuthenticated = true;
    // Whichever way got in first, the others stop: a poll that went on would bring a token of its own.
    m_browser.cancelAll();
    m_telegram.cancelAll();
    m_appearance.cancelAll();
    m_flows.cancelAll();
    // The password has done its work: it is not kept for whoever finds the screen again after a sign-out.
    setPassword({});
    // Sent last, when the flag is up, the other ways are cancelled and the password is gone, so
    // listeners find the model settled.
    Q_EMIT authenticated();
}

// False means the keychain did not keep the token: either the save failed or what reads back
// differs. True is also returned when another way had already signed in and completeSignIn did
// nothing.
bool LoginModel::storeTokenAndSignIn(const QString& token)
{
    KeychainManager& keychain = m_services.keychain;
    if (!keychain.save(token, KeychainManager::kAuthToken) || keychain.read(KeychainManager::kAuthToken) != token)
        return false;
    completeSignIn();
    return true;
}

void LoginModel::showVerificationStep(const QString& email)
{
    // The address is set and announced before the step is shown, so the view does not open with an
    // earlier one.
    m_verificationEmail = email;
    Q_EMIT verificationEmailChanged();
    m_showVerification = true;
    Q_EMIT showVerificationChanged();
}

void LoginModel::setLoading(bool loading)
{
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void LoginModel::setVerifying(bool verifying)
{
    if (verifying == m_isVerifying)
        return;
    m_isVerifying = verifying;
    Q_EMIT isVerifyingChanged();
}

void LoginModel::setResending(bool resending)
{
    if (resending == m_isResending)
        return;
    m_isResending = resending;
    Q_EMIT isResendingChanged();
}

void LoginModel::setVerificationNotice(std::optional<QString> notice, VerificationResendStyle style)
{
    if (notice == m_verificationNotice && style == m_verificationNoticeStyle)
        return;
    m_verificationNotice = std::move(notice);
    m_verificationNoticeStyle = style;
    Q_EMIT verificationNoticeChanged();
}

} // namespace tavik
