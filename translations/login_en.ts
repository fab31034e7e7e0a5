<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>tavik</name>
    <message id="login.title">
        <source>Tavik VPN</source>
        <translation>Tavik VPN</translation>
    </message>
    <message id="login.welcome">
        <source>Sign in to your account</source>
        <translation>Sign in to your account</translation>
    </message>
    <message id="login.create_account">
        <source>Create your account</source>
        <translation>Create your account</translation>
    </message>
    <message id="login.email">
        <source>Email</source>
        <comment>The e-mail field's label, the same word in every language</comment>
        <translation>Email</translation>
    </message>
    <message id="login.password">
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message id="login.forgot_password">
        <source>Forgot your password?</source>
        <translation>Forgot your password?</translation>
    </message>
    <message id="login.signin">
        <source>Sign in</source>
        <translation>Sign in</translation>
    </message>
    <message id="login.create">
        <source>Create account</source>
        <translation>Create account</translation>
    </message>
    <message id="login.no_account">
        <source>No account yet?</source>
        <translation>No account yet?</translation>
    </message>
    <message id="login.has_account">
        <source>Already have an account?</source>
        <translation>Already have an account?</translation>
    </message>
    <message id="login.enter_email">
        <source>Enter your e-mail address.</source>
        <translation>Enter your e-mail address.</translation>
    </message>
    <message id="login.enter_password">
        <source>Enter your password.</source>
        <translation>Enter your password.</translation>
    </message>
    <message id="login.password_min">
        <source>The password must be at least 8 characters long.</source>
        <translation>The password must be at least 8 characters long.</translation>
    </message>
    <message id="login.failed">
        <source>Could not sign in. Please try again.</source>
        <translation>Could not sign in. Please try again.</translation>
    </message>
    <message id="login.error_format">
        <source>Something went wrong: %1</source>
        <translation>Something went wrong: %1</translation>
    </message>
    <message id="login.token_error">
        <source>Could not save your session in the keyring. Unlock the keyring and sign in again.</source>
        <translation>Could not save your session in the keyring. Unlock the keyring and sign in again.</translation>
    </message>
    <message id="login.reset_password">
        <source>Reset password</source>
        <translation>Reset password</translation>
    </message>
    <message id="login.reset_prompt">
        <source>Enter your account's e-mail address and we will send you a link to set a new password.</source>
        <translation>Enter your account's e-mail address and we will send you a link to set a new password.</translation>
    </message>
    <message id="common.send">
        <source>Send</source>
        <translation>Send</translation>
    </message>
    <message id="common.status">
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message id="common.ok">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="common.back">
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message id="legal.privacy">
        <source>Privacy Policy</source>
        <translation>Privacy Policy</translation>
    </message>
    <message id="legal.terms">
        <source>Terms of Use</source>
        <translation>Terms of Use</translation>
    </message>
    <message id="password.strength.weak">
        <source>Weak password</source>
        <translation>Weak password</translation>
    </message>
    <message id="password.strength.fair">
        <source>Fair password</source>
        <translation>Fair password</translation>
    </message>
    <message id="password.strength.good">
        <source>Good password</source>
        <translation>Good password</translation>
    </message>
    <message id="password.strength.strong">
        <source>Strong password</source>
        <translation>Strong password</translation>
    </message>
    <message id="verify.title">
        <source>Confirm your e-mail</source>
        <translation>Confirm your e-mail</translation>
    </message>
    <message id="verify.code_sent">
        <source>We sent a confirmation code to</source>
        <translation>We sent a confirmation code to</translation>
    </message>
    <message id="verify.code_placeholder">
        <source>Code from the e-mail</source>
        <translation>Code from the e-mail</translation>
    </message>
    <message id="verify.confirm">
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message id="verify.resend">
        <source>Send a new code</source>
        <translation>Send a new code</translation>
    </message>
    <message id="verify.enter_code">
        <source>Enter the code from the e-mail.</source>
        <translation>Enter the code from the e-mail.</translation>
    </message>
    <message id="verify.invalid_code">
        <source>That code did not work. Check it and try again.</source>
        <translation>That code did not work. Check it and try again.</translation>
    </message>
    <message id="verify.resend_success">
        <source>A new code is on its way.</source>
        <translation>A new code is on its way.</translation>
    </message>
    <message id="verify.resend_uncertain">
        <source>We could not make sure a new code went out. Check your inbox in a minute, or try again.</source>
        <translation>We could not make sure a new code went out. Check your inbox in a minute, or try again.</translation>
    </message>
    <message id="login.wrong_credentials">
        <source>Wrong e-mail or password.</source>
        <translation>Wrong e-mail or password.</translation>
    </message>
    <message id="login.sign_in_cancelled">
        <source>Sign-in cancelled</source>
        <translation>Sign-in cancelled</translation>
    </message>
    <message id="login.apple_no_token">
        <source>Apple did not return a sign-in token</source>
        <translation>Apple did not return a sign-in token</translation>
    </message>
    <message id="login.params_error">
        <source>The service sent an answer we could not use. Please try again.</source>
        <translation>The service sent an answer we could not use. Please try again.</translation>
    </message>
    <message id="login.passkey_error">
        <source>The passkey was not accepted. Try again or sign in another way.</source>
        <translation>The passkey was not accepted. Try again or sign in another way.</translation>
    </message>
    <message id="login.browser.passkey_fallback">
        <source>The passkey could not be used here. Sign in on the web page that has opened in your browser instead.</source>
        <translation>The passkey could not be used here. Sign in on the web page that has opened in your browser instead.</translation>
    </message>
    <message id="login.browser.failed">
        <source>Could not start signing in through the browser. Please try again.</source>
        <translation>Could not start signing in through the browser. Please try again.</translation>
    </message>
    <message id="login.browser.expired">
        <source>The sign-in link has expired. Start again to get a new one.</source>
        <translation>The sign-in link has expired. Start again to get a new one.</translation>
    </message>
    <message id="login.browser">
        <source>Sign in with the browser</source>
        <translation>Sign in with the browser</translation>
    </message>
    <message id="login.browser.waiting">
        <source>Waiting for the browser…</source>
        <translation>Waiting for the browser…</translation>
    </message>
    <message id="login.browser.hint">
        <source>Opens the web site, where you sign in and confirm this computer</source>
        <translation>Opens the web site, where you sign in and confirm this computer</translation>
    </message>
    <message id="login.signin_passkey">
        <source>Sign in with a passkey</source>
        <translation>Sign in with a passkey</translation>
    </message>
    <message id="login.signup_passkey">
        <source>Create an account with a passkey</source>
        <translation>Create an account with a passkey</translation>
    </message>
    <message id="login.passkey_devices">
        <source>Kept in this computer's keyring</source>
        <translation>Kept in this computer's keyring</translation>
    </message>
    <message id="login.signin_telegram">
        <source>Sign in with Telegram</source>
        <translation>Sign in with Telegram</translation>
    </message>
    <message id="login.signup_telegram">
        <source>Sign up with Telegram</source>
        <translation>Sign up with Telegram</translation>
    </message>
    <message id="login.signin_google">
        <source>Sign in with Google</source>
        <translation>Sign in with Google</translation>
    </message>
    <message id="login.signup_google">
        <source>Sign up with Google</source>
        <translation>Sign up with Google</translation>
    </message>
    <message id="login.authorizing">
        <source>Signing in…</source>
        <translation>Signing in…</translation>
    </message>
    <message id="common.or">
        <source>or</source>
        <translation>or</translation>
    </message>
    <message id="login.use_email_password">
        <source>Use e-mail and password</source>
        <translation>Use e-mail and password</translation>
    </message>
    <message id="passkey.consent.create_title">
        <source>Create a passkey?</source>
        <translation>Create a passkey?</translation>
    </message>
    <message id="passkey.consent.sign_in_title">
        <source>Sign in with your passkey?</source>
        <translation>Sign in with your passkey?</translation>
    </message>
    <message id="passkey.consent.create_message">
        <source>%1 asks to keep a new passkey for %2 in this computer's keychain.</source>
        <translation>%1 asks to keep a new passkey for %2 in this computer's keychain.</translation>
    </message>
    <message id="passkey.consent.sign_in_message">
        <source>%1 asks to sign you in as %2 with the passkey kept on this computer.</source>
        <translation>%1 asks to sign you in as %2 with the passkey kept on this computer.</translation>
    </message>
    <message id="passkey.consent.continue">
        <source>Continue</source>
        <translation>Continue</translation>
    </message>
    <message id="login.browser_return.title">
        <source>You can go back to the application</source>
        <translation>You can go back to the application</translation>
    </message>
    <message id="login.browser_return.text">
        <source>The sign-in continues in the application. You can close this page.</source>
        <translation>The sign-in continues in the application. You can close this page.</translation>
    </message>
    <message id="login.browser_return.other_title">
        <source>This page belongs to no sign-in</source>
        <translation>This page belongs to no sign-in</translation>
    </message>
    <message id="login.browser_return.other_text">
        <source>It does not answer the sign-in that is running. Go back to the application and start again there if need be.</source>
        <translation>It does not answer the sign-in that is running. Go back to the application and start again there if need be.</translation>
    </message>
</context>
</TS>
