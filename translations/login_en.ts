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
        <source>E-mail</source>
        <translation>E-mail</translation>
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
    <message id="login.google_not_available">
        <source>Google sign-in is not available in this build</source>
        <translation>Google sign-in is not available in this build</translation>
    </message>
    <message id="login.google_no_presenter">
        <source>Could not open the Google sign-in page</source>
        <translation>Could not open the Google sign-in page</translation>
    </message>
    <message id="login.google_no_token">
        <source>Google did not return a sign-in token</source>
        <translation>Google did not return a sign-in token</translation>
    </message>
    <message id="login.sign_in_cancelled">
        <source>Sign-in cancelled</source>
        <translation>Sign-in cancelled</translation>
    </message>
    <message id="login.apple_no_token">
        <source>Apple did not return a sign-in token</source>
        <translation>Apple did not return a sign-in token</translation>
    </message>
    <message id="login.sign_in_in_progress">
        <source>Sign-in is already in progress</source>
        <translation>Sign-in is already in progress</translation>
    </message>
</context>
</TS>
