// The sign-in screen's state and every decision behind it: the e-mail form's checks, signing in and registering by
// e-mail, the password reset, the e-mail verification step that a new account goes through, and the other ways in:
// a passkey (signing in, or signing up and registering one once the address is confirmed), the web site's device
// page, the Telegram bot and Google. The view only lays this out. A sign-in counts only once its session token is in
// the keychain and reads back the same: then isAuthenticated turns true and authenticated() is emitted, once, and
// every other sign-in still running is cancelled, so that no late token replaces the account's.
#pragma once

#include "base/TaskScope.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <optional>

namespace tavik {

class APIClient;
class Clock;
class DeviceFacts;
class DeviceIdentity;
class GoogleSignInManager;
class KeychainManager;
class KeyValueStore;
class PasskeyAuthenticator;
class UrlOpener;

class LoginModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The sign-in screen's model is made by the application's wiring")

    // The form, in both modes. Neither field is ever trimmed: what was typed is what is sent.
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool isRegistering READ isRegistering NOTIFY isRegisteringChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // The inline error notice: shown while showError is true, with errorMessage as its text.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorChanged)
    Q_PROPERTY(bool showError READ showError NOTIFY errorChanged)
    // Registration only: 0 (nothing to show) to 4, with its label's key ("" for none).
    Q_PROPERTY(int passwordStrengthScore READ passwordStrengthScore NOTIFY passwordStrengthChanged)
    Q_PROPERTY(QString passwordStrengthLabel READ passwordStrengthLabel NOTIFY passwordStrengthChanged)

    // The password-reset prompt and the status alert that answers it.
    Q_PROPERTY(bool showingResetAlert READ showingResetAlert NOTIFY showingResetAlertChanged)
    Q_PROPERTY(QString resetEmail READ resetEmail WRITE setResetEmail NOTIFY resetEmailChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusChanged)
    Q_PROPERTY(bool showingStatusAlert READ showingStatusAlert NOTIFY statusChanged)

    // The verification step, which replaces the form while showVerification is true.
    Q_PROPERTY(bool showVerification READ showVerification NOTIFY showVerificationChanged)
    Q_PROPERTY(QString verificationEmail READ verificationEmail NOTIFY verificationEmailChanged)
    Q_PROPERTY(QString verificationCode READ verificationCode WRITE setVerificationCode NOTIFY verificationCodeChanged)
    Q_PROPERTY(bool isVerifying READ isVerifying NOTIFY isVerifyingChanged)
    Q_PROPERTY(bool isResendingVerificationCode READ isResendingVerificationCode NOTIFY isResendingChanged)
    Q_PROPERTY(QString verificationNotice READ verificationNotice NOTIFY verificationNoticeChanged)
    // The notice says a code went out, rather than that one may have.
    Q_PROPERTY(bool verificationNoticeIsSuccess READ verificationNoticeIsSuccess NOTIFY verificationNoticeChanged)

    // The other ways in, each with its busy flag.
    Q_PROPERTY(bool isPasskeyLoading READ isPasskeyLoading NOTIFY methodsBusyChanged)
    Q_PROPERTY(bool isBrowserLoading READ isBrowserLoading NOTIFY methodsBusyChanged)
    Q_PROPERTY(bool isTelegramLoading READ isTelegramLoading NOTIFY methodsBusyChanged)
    Q_PROPERTY(bool isGoogleLoading READ isGoogleLoading NOTIFY methodsBusyChanged)
    // Registration mode: the e-mail form folds away under the other methods.
    Q_PROPERTY(bool showEmailPasswordForm READ showEmailPasswordForm NOTIFY showEmailPasswordFormChanged)
    // The sheet that asks for an address before a passkey sign-up.
    Q_PROPERTY(bool showPasskeyEmailSheet READ showPasskeyEmailSheet NOTIFY passkeySheetChanged)
    Q_PROPERTY(QString passkeySheetEmail READ passkeySheetEmail WRITE setPasskeySheetEmail NOTIFY passkeySheetChanged)
    // A passkey is to be made once the address is confirmed.
    Q_PROPERTY(bool pendingPasskeyAfterVerify READ pendingPasskeyAfterVerify NOTIFY pendingPasskeyChanged)

    Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY authenticated)

public:
    // How the outcome of a resend is told: a code went out, or it may have (the network failed on the way).
    enum class VerificationResendStyle { success, notice, error };

    struct Services {
        APIClient& api;
        KeychainManager& keychain;
        DeviceIdentity& identity;
        UrlOpener& urls;
        Clock& clock;
        // The user's preferences: a Telegram sign-in that the profile started waits there.
        KeyValueStore& preferences;
        PasskeyAuthenticator& passkeys;
        GoogleSignInManager& google;
        const DeviceFacts& device;
    };

    // The preference that the profile sets when it starts a Telegram sign-in for this screen to resume.
    static inline const QString kPendingTelegram = QStringLiteral("login_pending_telegram");

    explicit LoginModel(Services services, QObject* parent = nullptr);
    ~LoginModel() override;

    const QString& email() const { return m_email; }
    void setEmail(const QString& email);
    const QString& password() const { return m_password; }
    void setPassword(const QString& password);
    bool isRegistering() const { return m_isRegistering; }
    bool isLoading() const { return m_isLoading; }
    QString errorMessage() const { return m_errorMessage.value_or(QString()); }
    bool showError() const { return m_showError && m_errorMessage; }
    int passwordStrengthScore() const;
    QString passwordStrengthLabel() const;

    bool showingResetAlert() const { return m_showingResetAlert; }
    const QString& resetEmail() const { return m_resetEmail; }
    void setResetEmail(const QString& email);
    QString statusMessage() const { return m_statusMessage.value_or(QString()); }
    bool showingStatusAlert() const { return m_showingStatusAlert; }

    bool showVerification() const { return m_showVerification; }
    const QString& verificationEmail() const { return m_verificationEmail; }
    const QString& verificationCode() const { return m_verificationCode; }
    void setVerificationCode(const QString& code);
    bool isVerifying() const { return m_isVerifying; }
    bool isResendingVerificationCode() const { return m_isResending; }
    QString verificationNotice() const { return m_verificationNotice.value_or(QString()); }
    VerificationResendStyle verificationNoticeStyle() const { return m_verificationNoticeStyle; }
    bool verificationNoticeIsSuccess() const { return m_verificationNoticeStyle == VerificationResendStyle::success; }

    bool isPasskeyLoading() const { return m_isPasskeyLoading; }
    bool isBrowserLoading() const { return m_browserRun.busy; }
    bool isTelegramLoading() const { return m_telegramRun.busy; }
    bool isGoogleLoading() const { return m_isGoogleLoading; }
    bool showEmailPasswordForm() const { return m_showEmailPasswordForm; }
    bool showPasskeyEmailSheet() const { return m_showPasskeyEmailSheet; }
    const QString& passkeySheetEmail() const { return m_passkeySheetEmail; }
    void setPasskeySheetEmail(const QString& email);
    bool pendingPasskeyAfterVerify() const { return m_pendingPasskeyAfterVerify; }

    bool isAuthenticated() const { return m_isAuthenticated; }

    // What runs each time the screen is shown: a Telegram sign-in that the profile started is resumed, or, outside
    // registration, a passkey that is at hand is tried without a word. shown() starts it, hidden() stops it.
    Q_INVOKABLE void shown();
    Q_INVOKABLE void hidden();

    // The passkey button: a sign-in, or in registration a sign-up with the form's address, or the sheet for one.
    Q_INVOKABLE void startPasskeyFlow();
    Q_INVOKABLE void confirmPasskeySheet();
    Q_INVOKABLE void dismissPasskeySheet();
    // The browser button; a new start replaces a running one. The notice, when given, is shown first.
    Q_INVOKABLE void startBrowserLogin() { startBrowserLoginWith(std::nullopt); }
    void startBrowserLoginWith(std::optional<QString> notice);
    // The Telegram button; a new start replaces a running one.
    Q_INVOKABLE void startTelegramLogin();
    Q_INVOKABLE void startGoogleLogin();
    Q_INVOKABLE void toggleEmailPasswordForm();

    // The form's submit: checks the fields, then signs in or registers by the mode. Nothing while one runs.
    Q_INVOKABLE void submitEmailForm();
    // Between signing in and creating an account; the error notice goes with the old mode.
    Q_INVOKABLE void toggleRegistrationMode();

    // The password reset: the prompt opens with the form's address as typed; sending trims it and does nothing
    // when nothing is left.
    Q_INVOKABLE void openResetPrompt();
    Q_INVOKABLE void cancelResetPrompt();
    Q_INVOKABLE void sendResetRequest();
    Q_INVOKABLE void dismissStatusAlert();

    // The verification step's three actions.
    Q_INVOKABLE void confirmVerificationCode();
    Q_INVOKABLE void resendVerificationCode();
    Q_INVOKABLE void leaveVerification();

    Q_INVOKABLE void openPrivacyPolicy();
    Q_INVOKABLE void openTerms();

    // The flows themselves; the actions above start them. None throws: every failure ends on the screen.
    Task<> authenticateWithEmail(std::stop_token stop);
    Task<> requestPasswordReset(QString email, std::stop_token stop);
    Task<> verifyEmailCode(QString code, std::stop_token stop);
    Task<> runResendVerificationCode(std::stop_token stop);
    Task<> signInWithPasskey(std::stop_token stop);
    Task<> signUpWithPasskey(QString email, std::stop_token stop);
    Task<> signInWithBrowser(std::optional<QString> notice, std::stop_token stop);
    Task<> signInWithTelegram(std::stop_token stop);
    Task<> signInWithGoogle(std::stop_token stop);
    Task<> attemptAutomaticPasskeyLogin(std::stop_token stop);
    // Makes a passkey for the account just signed in; fails quietly, as the account exists either way.
    Task<> registerPasskey(std::stop_token stop);
    // The name a new passkey is listed under: the device, then the day it was made.
    QString passkeyName() const;

Q_SIGNALS:
    void emailChanged();
    void passwordChanged();
    void isRegisteringChanged();
    void isLoadingChanged();
    void errorChanged();
    void passwordStrengthChanged();
    void showingResetAlertChanged();
    void resetEmailChanged();
    void statusChanged();
    void showVerificationChanged();
    void verificationEmailChanged();
    void verificationCodeChanged();
    void isVerifyingChanged();
    void isResendingChanged();
    void verificationNoticeChanged();
    void methodsBusyChanged();
    void showEmailPasswordFormChanged();
    void passkeySheetChanged();
    void pendingPasskeyChanged();
    // The session token is stored: the window may leave the sign-in screen.
    void authenticated();

private:
    // What a sign-in flow got back, reduced to what the screen does next.
    struct Outcome {
        bool needsVerification = false;
        std::optional<QString> verificationEmail;
        // The token reached the keychain and reads back as sent.
        bool tokenStored = false;
        // A token came but could not be kept.
        bool tokenRefused = false;
        std::optional<QString> message;
    };

    Task<Outcome> signIn(std::stop_token stop);
    Task<Outcome> registerAccount(std::stop_token stop);
    void decide(const Outcome& outcome);

    // A failure in the error notice; the unexpected kind is any error that is not the service's own.
    void showError(const QString& text);
    void showUnexpectedError(const std::exception& error);
    void clearError();
    // The text of a failure that is not the service's own: "login.error_format" with its description.
    static QString unexpectedErrorText(const std::exception& error);
    void completeSignIn();
    // The one way a received token ends a sign-in: stored, read back unchanged, then the sign-in completes. False,
    // and nothing completes, when the keychain would not keep it.
    bool storeTokenAndSignIn(const QString& token);
    void setPasskeyLoading(bool loading);
    void setGoogleLoading(bool loading);
    void showVerificationStep(const QString& email);
    void setLoading(bool loading);
    void setVerifying(bool verifying);
    void setResending(bool resending);
    void setVerificationNotice(std::optional<QString> notice, VerificationResendStyle style);
    void showStatus(const QString& message);

    Services m_services;

    QString m_email;
    QString m_password;
    bool m_isRegistering = false;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    bool m_showError = false;
    bool m_showingResetAlert = false;
    QString m_resetEmail;
    std::optional<QString> m_statusMessage;
    bool m_showingStatusAlert = false;
    bool m_showVerification = false;
    QString m_verificationEmail;
    QString m_verificationCode;
    bool m_isVerifying = false;
    bool m_isResending = false;
    std::optional<QString> m_verificationNotice;
    VerificationResendStyle m_verificationNoticeStyle = VerificationResendStyle::success;
    bool m_isPasskeyLoading = false;
    bool m_isGoogleLoading = false;
    bool m_showEmailPasswordForm = false;
    bool m_showPasskeyEmailSheet = false;
    QString m_passkeySheetEmail;
    bool m_pendingPasskeyAfterVerify = false;
    bool m_isAuthenticated = false;

    // A sign-in that polls and that a new start replaces: its busy flag belongs to the run that raised it.
    struct PollingRun {
        bool busy = false;
        quint64 current = 0;
    };
    PollingRun m_browserRun;
    PollingRun m_telegramRun;
    void setRunBusy(PollingRun& run, quint64 id, bool busy);
    Task<> guardedBrowserRun(quint64 id, std::optional<QString> notice, std::stop_token stop);
    Task<> guardedTelegramRun(quint64 id, std::stop_token stop);
    // What runs when the screen is shown.
    Task<> appear(std::stop_token stop);

    // Last, so that their flows are cancelled and drained while the state they write still exists.
    TaskScope m_flows;
    TaskScope m_appearance;
    TaskScope m_browser;
    TaskScope m_telegram;
};

} // namespace tavik
