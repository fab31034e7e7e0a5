// The sign-in screen's other ways in: a passkey, the web site's device page, the Telegram bot and Google, and what
// runs by itself when the screen is shown.
#include "BuildSettings.h"
#include "api/APIClient.h"
#include "api/APIError.h"
#include "base/Clock.h"
#include "base/Error.h"
#include "base/Localization.h"
#include "models/KeychainManager.h"
#include "platform/DeviceFacts.h"
#include "platform/KeyValueStore.h"
#include "platform/PasskeyAuthenticator.h"
#include "platform/UrlOpener.h"
#include "screens/signin/GoogleSignInManager.h"
#include "screens/signin/LoginModel.h"
#include "screens/signin/PasskeyManager.h"

#include <QTimer>
#include <QUrl>

namespace tavik {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr Duration appearanceDelay = 350ms;
constexpr Duration browserPollInterval = 2s;
constexpr Duration browserTimeLimit = 600s;
constexpr Duration telegramPollInterval = 1500ms;
constexpr Duration telegramTimeLimit = 120s;

// The relying party that the service names, or our own web domain when it names none.
QString relyingPartyOf(const PasskeyOptions& options)
{
    return options.rpId.value_or(QUrl(settings::siteUrl).host());
}

// The passkey sheet was closed, or a newer request took its place: nothing to tell.
bool isQuietPasskeyFailure(const Error& error)
{
    return error.code() == PasskeyAuthenticator::cancelled
        || error.description().contains(u"already in progress"_s, Qt::CaseInsensitive);
}

// A text made for the person at the screen, not one of the service's errors.
struct Shown : std::exception {
    explicit Shown(QString text)
        : text(std::move(text))
    {
    }
    const char* what() const noexcept override { return "shown"; }
    QString text;
};

} // namespace

void LoginModel::setPasskeySheetEmail(const QString& email)
{
    if (email == m_passkeySheetEmail)
        return;
    m_passkeySheetEmail = email;
    Q_EMIT passkeySheetChanged();
}

void LoginModel::setPasskeyLoading(bool loading)
{
    if (loading == m_isPasskeyLoading)
        return;
    m_isPasskeyLoading = loading;
    Q_EMIT methodsBusyChanged();
}

void LoginModel::setGoogleLoading(bool loading)
{
    if (loading == m_isGoogleLoading)
        return;
    m_isGoogleLoading = loading;
    Q_EMIT methodsBusyChanged();
}

void LoginModel::setRunBusy(PollingRun& run, quint64 id, bool busy)
{
    // A run that was replaced leaves the flag to the run that replaced it.
    if (id != run.current || busy == run.busy)
        return;
    run.busy = busy;
    Q_EMIT methodsBusyChanged();
}

// ---- When the screen is shown ----

void LoginModel::shown()
{
    // The screen is shown only to someone signed out, as after a sign-out: the next sign-in counts again.
    m_isAuthenticated = false;
    m_appearance.cancelAll();
    m_appearance.spawn(u"Sign-in screen shown"_s, [this](std::stop_token stop) { return appear(std::move(stop)); });
}

Task<> LoginModel::appear(std::stop_token stop)
{
    if (m_services.preferences.boolean(kPendingTelegram).value_or(false)) {
        m_services.preferences.remove(kPendingTelegram);
        // The key is gone, so the sign-in the profile asked for starts even when the screen goes away meanwhile;
        // then it starts from the event loop, which a screen that is being destroyed never reaches.
        if (co_await m_services.clock.sleepUnlessStopped(appearanceDelay, stop))
            startTelegramLogin();
        else
            QTimer::singleShot(0, this, [this] { startTelegramLogin(); });
        co_return;
    }
    if (m_isRegistering)
        co_return;
    if (!co_await m_services.clock.sleepUnlessStopped(appearanceDelay, stop))
        co_return;
    co_await attemptAutomaticPasskeyLogin(stop);
}

void LoginModel::hidden()
{
    m_appearance.cancelAll();
}

Task<> LoginModel::attemptAutomaticPasskeyLogin(std::stop_token stop)
{
    // Every failure ends this quietly: someone without a passkey at hand sees nothing at all.
    try {
        APIClient::Call call = APIClient::get(u"/auth/passkey/login/options"_s);
        call.requiresAuth = false;
        const auto reply = co_await m_services.api.request<PasskeyLoginOptionsResponse>(std::move(call), stop);
        if (!reply.options)
            co_return;
        PasskeyManager manager(m_services.passkeys);
        const PasskeyCredentialResult result
            = co_await manager.authenticateIfAvailable(reply.options->challenge, relyingPartyOf(*reply.options), stop);
        const auto verified = co_await m_services.api.passkeyLoginVerify(result.credential(), stop);
        if (verified.success && verified.token)
            storeTokenAndSignIn(*verified.token);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception&) {
        co_return;
    }
}

// ---- Passkeys ----

void LoginModel::startPasskeyFlow()
{
    if (!m_isRegistering) {
        m_flows.spawn(
            u"Passkey sign-in"_s, [this](std::stop_token stop) { return signInWithPasskey(std::move(stop)); });
        return;
    }
    const QString email = m_email.trimmed();
    if (!email.isEmpty()) {
        m_flows.spawn(u"Passkey sign-up"_s,
            [this, email](std::stop_token stop) { return signUpWithPasskey(email, std::move(stop)); });
        return;
    }
    m_passkeySheetEmail.clear();
    m_showPasskeyEmailSheet = true;
    Q_EMIT passkeySheetChanged();
}

void LoginModel::confirmPasskeySheet()
{
    const QString email = m_passkeySheetEmail.trimmed();
    if (email.isEmpty())
        return;
    setEmail(email);
    m_showPasskeyEmailSheet = false;
    Q_EMIT passkeySheetChanged();
    m_flows.spawn(u"Passkey sign-up"_s,
        [this, email](std::stop_token stop) { return signUpWithPasskey(email, std::move(stop)); });
}

void LoginModel::dismissPasskeySheet()
{
    if (!m_showPasskeyEmailSheet)
        return;
    m_showPasskeyEmailSheet = false;
    Q_EMIT passkeySheetChanged();
}

Task<> LoginModel::signInWithPasskey(std::stop_token stop)
{
    setPasskeyLoading(true);
    try {
        APIClient::Call call = APIClient::get(u"/auth/passkey/login/options"_s);
        call.requiresAuth = false;
        const auto reply = co_await m_services.api.request<PasskeyLoginOptionsResponse>(std::move(call), stop);
        if (!reply.options)
            throw Shown(localized("login.params_error"));
        PasskeyManager manager(m_services.passkeys);
        const PasskeyCredentialResult result
            = co_await manager.authenticate(reply.options->challenge, relyingPartyOf(*reply.options), stop);
        const auto verified = co_await m_services.api.passkeyLoginVerify(result.credential(), stop);
        if (!verified.success || !verified.token) {
            const std::optional<QString> message = verified.error ? verified.error->message : std::nullopt;
            throw Shown(message.value_or(localized("login.passkey_error")));
        }
        if (!storeTokenAndSignIn(*verified.token))
            throw Shown(localized("login.token_error"));
    } catch (const Cancelled&) {
        setPasskeyLoading(false);
        throw;
    } catch (const Shown& told) {
        showError(told.text);
    } catch (const APIError& error) {
        showError(error.errorDescription());
    } catch (const Error& error) {
        // The passkey could not be used, and not because the user closed the sheet: the browser is the way left.
        if (!isQuietPasskeyFailure(error))
            startBrowserLoginWith(localized("login.browser.passkey_fallback"));
    } catch (const std::exception&) {
        startBrowserLoginWith(localized("login.browser.passkey_fallback"));
    }
    setPasskeyLoading(false);
}

Task<> LoginModel::signUpWithPasskey(QString email, std::stop_token stop)
{
    setPasskeyLoading(true);
    try {
        const AuthResponse reply = co_await m_services.api.passkeySignupBegin(email, stop);
        // A refusal that comes as a reply rather than an error is a refusal all the same.
        if (reply.success) {
            m_pendingPasskeyAfterVerify = true;
            Q_EMIT pendingPasskeyChanged();
            showVerificationStep(email);
        } else {
            showError(reply.message.value_or(localized("login.failed")));
        }
    } catch (const Cancelled&) {
        setPasskeyLoading(false);
        throw;
    } catch (const APIError& error) {
        showError(error.errorDescription());
    } catch (const std::exception& error) {
        showUnexpectedError(error);
    }
    setPasskeyLoading(false);
}

Task<> LoginModel::registerPasskey(std::stop_token stop)
{
    try {
        const auto reply = co_await m_services.api.request<PasskeyRegisterOptionsResponse>(
            APIClient::get(u"/auth/passkey/register/options"_s), stop);
        if (!reply.options)
            co_return;
        const PasskeyRegisterOptions& options = *reply.options;
        PasskeyManager manager(m_services.passkeys);
        const PasskeyRegistrationResult result = co_await manager.registerPasskey(options.challenge, options.rp.id,
            options.rp.name, options.user.id, options.user.name, options.user.displayName, stop);
        co_await m_services.api.passkeyRegisterVerify(result.credential(), passkeyName(), stop);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception&) {
        // The account exists and is signed in; the passkey can be added later from the profile.
        co_return;
    }
}

QString LoginModel::passkeyName() const
{
    return m_services.device.modelIdentifier() + u" · iCloud · "_s
        + m_services.clock.now().toLocalTime().toString(u"dd.MM.yyyy"_s);
}

// ---- The web site's device page ----

void LoginModel::startBrowserLoginWith(std::optional<QString> notice)
{
    m_browser.cancelAll();
    const quint64 id = ++m_browserRun.current;
    m_browser.spawn(u"Browser sign-in"_s,
        [this, id, notice](std::stop_token stop) { return guardedBrowserRun(id, notice, std::move(stop)); });
}

// The run's busy flag goes with the run: a replaced one leaves it to the run that replaced it.
Task<> LoginModel::guardedBrowserRun(quint64 id, std::optional<QString> notice, std::stop_token stop)
{
    setRunBusy(m_browserRun, id, true);
    try {
        co_await signInWithBrowser(notice, stop);
    } catch (...) {
        setRunBusy(m_browserRun, id, false);
        throw;
    }
    setRunBusy(m_browserRun, id, false);
}

Task<> LoginModel::signInWithBrowser(std::optional<QString> notice, std::stop_token stop)
{
    if (notice)
        showError(*notice);
    try {
        APIClient::Call codeCall = APIClient::get(u"/auth/device/code"_s);
        codeCall.requiresAuth = false;
        const auto reply = co_await m_services.api.request<DeviceCodeResponse>(std::move(codeCall), stop);
        if (!reply.code || reply.code->isEmpty())
            throw Shown(localized("login.browser.failed"));
        const QString code = *reply.code;
        // The code is the service's, but it goes into an address: escaped, so that it stays one value.
        const QUrl page(settings::devicePageUrl + u"?code="_s + APIClient::pathValue(code), QUrl::StrictMode);
        if (!page.isValid())
            throw Shown(localized("login.browser.failed"));
        m_services.urls.open(page);

        const Duration deadline = m_services.clock.steady() + browserTimeLimit;
        while (m_services.clock.steady() < deadline) {
            co_await m_services.clock.sleep(browserPollInterval, stop);
            APIClient::Call check = APIClient::get(u"/auth/device/check/"_s + APIClient::pathValue(code));
            check.requiresAuth = false;
            std::optional<DeviceCheckResponse> state;
            try {
                state = co_await m_services.api.request<DeviceCheckResponse>(std::move(check), stop);
            } catch (const Cancelled&) {
                throw;
            } catch (const std::exception&) {
                // The page may still be confirmed: a failed check is tried again at the next turn.
                continue;
            }
            if (state->success && state->token) {
                if (!storeTokenAndSignIn(*state->token))
                    throw Shown(localized("login.token_error"));
                co_return;
            }
            if (state->status == u"expired"_s)
                throw Shown(localized("login.browser.expired"));
        }
        throw Shown(localized("login.browser.expired"));
    } catch (const Cancelled&) {
        throw;
    } catch (const Shown& told) {
        showError(told.text);
    } catch (const std::exception&) {
        showError(localized("login.browser.failed"));
    }
}

// ---- The Telegram bot ----

void LoginModel::startTelegramLogin()
{
    m_telegram.cancelAll();
    const quint64 id = ++m_telegramRun.current;
    m_telegram.spawn(
        u"Telegram sign-in"_s, [this, id](std::stop_token stop) { return guardedTelegramRun(id, std::move(stop)); });
}

// The run's busy flag goes with the run: a replaced one leaves it to the run that replaced it.
Task<> LoginModel::guardedTelegramRun(quint64 id, std::stop_token stop)
{
    setRunBusy(m_telegramRun, id, true);
    try {
        co_await signInWithTelegram(stop);
    } catch (...) {
        setRunBusy(m_telegramRun, id, false);
        throw;
    }
    setRunBusy(m_telegramRun, id, false);
}

Task<> LoginModel::signInWithTelegram(std::stop_token stop)
{
    try {
        APIClient::Call codeCall = APIClient::get(u"/auth/telegram/code"_s);
        codeCall.requiresAuth = false;
        const auto reply = co_await m_services.api.request<TelegramCodeResponse>(std::move(codeCall), stop);
        if (!reply.code || reply.code->isEmpty() || !reply.botUsername || reply.botUsername->isEmpty())
            throw Shown(localized("login.params_error"));
        const QString code = *reply.code;
        // Both come from the service; escaped, neither can add a parameter of its own to the link.
        const QUrl link(u"tg://resolve?domain="_s + APIClient::pathValue(*reply.botUsername) + u"&start=login_"_s
                + APIClient::pathValue(code),
            QUrl::StrictMode);
        if (link.isValid())
            m_services.urls.open(link);

        const Duration deadline = m_services.clock.steady() + telegramTimeLimit;
        while (m_services.clock.steady() < deadline) {
            co_await m_services.clock.sleep(telegramPollInterval, stop);
            APIClient::Call check = APIClient::get(u"/auth/telegram/check/"_s + APIClient::pathValue(code));
            check.requiresAuth = false;
            const auto state = co_await m_services.api.request<TelegramCheckResponse>(std::move(check), stop);
            if (state.success && state.token) {
                if (!storeTokenAndSignIn(*state.token))
                    throw Shown(localized("login.token_error"));
                co_return;
            }
            if (state.status == u"expired"_s)
                throw Shown(localized("login.token_error"));
        }
        throw Shown(localized("login.token_error"));
    } catch (const Cancelled&) {
        throw;
    } catch (const Shown& told) {
        showError(told.text);
    } catch (const APIError& error) {
        showError(localized("login.error_format").arg(error.errorDescription()));
    } catch (const std::exception& error) {
        showUnexpectedError(error);
    }
}

// ---- Google ----

void LoginModel::startGoogleLogin()
{
    m_flows.spawn(u"Google sign-in"_s, [this](std::stop_token stop) { return signInWithGoogle(std::move(stop)); });
}

Task<> LoginModel::signInWithGoogle(std::stop_token stop)
{
    setGoogleLoading(true);
    try {
        const QString idToken = co_await m_services.google.signIn(stop);
        // The client keeps the service's token itself and says whether the keychain took it.
        const auto result = co_await m_services.api.loginWithGoogle(idToken, stop);
        if (result.token == TokenStorage::notGiven)
            showError(localized("login.params_error"));
        else if (result.token == TokenStorage::refused)
            showError(localized("login.token_error"));
        else
            completeSignIn();
    } catch (const Cancelled&) {
        setGoogleLoading(false);
        throw;
    } catch (const GoogleSignInError& error) {
        if (error.code() != GoogleSignInError::cancelled)
            showError(localized("login.error_format").arg(error.description()));
    } catch (const APIError& error) {
        showError(localized("login.error_format").arg(error.errorDescription()));
    } catch (const std::exception& error) {
        showUnexpectedError(error);
    }
    setGoogleLoading(false);
}

} // namespace tavik
