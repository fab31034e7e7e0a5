<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>tavik</name>
    <message id="login.title">
        <source>Tavik VPN</source>
        <translation>Tavik VPN</translation>
    </message>
    <message id="login.welcome">
        <source>Sign in to your account</source>
        <translation>Войдите в свой аккаунт</translation>
    </message>
    <message id="login.create_account">
        <source>Create your account</source>
        <translation>Создайте аккаунт</translation>
    </message>
    <message id="login.email">
        <source>Email</source>
        <comment>The e-mail field's label, the same word in every language</comment>
        <translation>Email</translation>
    </message>
    <message id="login.password">
        <source>Password</source>
        <translation>Пароль</translation>
    </message>
    <message id="login.forgot_password">
        <source>Forgot your password?</source>
        <translation>Забыли пароль?</translation>
    </message>
    <message id="login.signin">
        <source>Sign in</source>
        <translation>Войти</translation>
    </message>
    <message id="login.create">
        <source>Create account</source>
        <translation>Создать аккаунт</translation>
    </message>
    <message id="login.no_account">
        <source>No account yet?</source>
        <translation>Ещё нет аккаунта?</translation>
    </message>
    <message id="login.has_account">
        <source>Already have an account?</source>
        <translation>Уже есть аккаунт?</translation>
    </message>
    <message id="login.enter_email">
        <source>Enter your e-mail address.</source>
        <translation>Введите адрес электронной почты.</translation>
    </message>
    <message id="login.enter_password">
        <source>Enter your password.</source>
        <translation>Введите пароль.</translation>
    </message>
    <message id="login.password_min">
        <source>The password must be at least 8 characters long.</source>
        <translation>Пароль должен быть не короче 8 символов.</translation>
    </message>
    <message id="login.failed">
        <source>Could not sign in. Please try again.</source>
        <translation>Не удалось войти. Попробуйте ещё раз.</translation>
    </message>
    <message id="login.error_format">
        <source>Something went wrong: %1</source>
        <translation>Что-то пошло не так: %1</translation>
    </message>
    <message id="login.token_error">
        <source>Could not save your session in the keyring. Unlock the keyring and sign in again.</source>
        <translation>Не удалось сохранить сеанс в связке ключей. Разблокируйте её и войдите снова.</translation>
    </message>
    <message id="login.reset_password">
        <source>Reset password</source>
        <translation>Сброс пароля</translation>
    </message>
    <message id="login.reset_prompt">
        <source>Enter your account's e-mail address and we will send you a link to set a new password.</source>
        <translation>Введите адрес почты вашего аккаунта, и мы пришлём ссылку для нового пароля.</translation>
    </message>
    <message id="common.send">
        <source>Send</source>
        <translation>Отправить</translation>
    </message>
    <message id="common.status">
        <source>Status</source>
        <translation>Статус</translation>
    </message>
    <message id="common.ok">
        <source>OK</source>
        <translation>ОК</translation>
    </message>
    <message id="common.back">
        <source>Back</source>
        <translation>Назад</translation>
    </message>
    <message id="legal.privacy">
        <source>Privacy Policy</source>
        <translation>Конфиденциальность</translation>
    </message>
    <message id="legal.terms">
        <source>Terms of Use</source>
        <translation>Условия использования</translation>
    </message>
    <message id="password.strength.weak">
        <source>Weak password</source>
        <translation>Слабый пароль</translation>
    </message>
    <message id="password.strength.fair">
        <source>Fair password</source>
        <translation>Средний пароль</translation>
    </message>
    <message id="password.strength.good">
        <source>Good password</source>
        <translation>Хороший пароль</translation>
    </message>
    <message id="password.strength.strong">
        <source>Strong password</source>
        <translation>Надёжный пароль</translation>
    </message>
    <message id="verify.title">
        <source>Confirm your e-mail</source>
        <translation>Подтвердите почту</translation>
    </message>
    <message id="verify.code_sent">
        <source>We sent a confirmation code to</source>
        <translation>Мы отправили код подтверждения на</translation>
    </message>
    <message id="verify.code_placeholder">
        <source>Code from the e-mail</source>
        <translation>Код из письма</translation>
    </message>
    <message id="verify.confirm">
        <source>Confirm</source>
        <translation>Подтвердить</translation>
    </message>
    <message id="verify.resend">
        <source>Send a new code</source>
        <translation>Отправить новый код</translation>
    </message>
    <message id="verify.enter_code">
        <source>Enter the code from the e-mail.</source>
        <translation>Введите код из письма.</translation>
    </message>
    <message id="verify.invalid_code">
        <source>That code did not work. Check it and try again.</source>
        <translation>Код не подошёл. Проверьте его и попробуйте снова.</translation>
    </message>
    <message id="verify.resend_success">
        <source>A new code is on its way.</source>
        <translation>Новый код уже в пути.</translation>
    </message>
    <message id="verify.resend_uncertain">
        <source>We could not make sure a new code went out. Check your inbox in a minute, or try again.</source>
        <translation>Не удалось убедиться, что новый код отправлен. Проверьте почту через минуту или попробуйте снова.</translation>
    </message>
    <message id="login.wrong_credentials">
        <source>Wrong e-mail or password.</source>
        <translation>Неверная почта или пароль.</translation>
    </message>
    <message id="login.sign_in_cancelled">
        <source>Sign-in cancelled</source>
        <translation>Вход отменён</translation>
    </message>
    <message id="login.apple_no_token">
        <source>Apple did not return a sign-in token</source>
        <translation>Apple не вернул токен входа</translation>
    </message>
    <message id="login.params_error">
        <source>The service sent an answer we could not use. Please try again.</source>
        <translation>Сервис прислал ответ, который не удалось разобрать. Попробуйте ещё раз.</translation>
    </message>
    <message id="login.passkey_error">
        <source>The passkey was not accepted. Try again or sign in another way.</source>
        <translation>Ключ доступа не подошёл. Попробуйте снова или войдите другим способом.</translation>
    </message>
    <message id="login.browser.passkey_fallback">
        <source>The passkey could not be used here. Sign in on the web page that has opened in your browser instead.</source>
        <translation>Не удалось войти с ключом доступа. Войдите на странице, которая открылась в браузере.</translation>
    </message>
    <message id="login.browser.failed">
        <source>Could not start signing in through the browser. Please try again.</source>
        <translation>Не удалось начать вход через браузер. Попробуйте ещё раз.</translation>
    </message>
    <message id="login.browser.expired">
        <source>The sign-in link has expired. Start again to get a new one.</source>
        <translation>Ссылка для входа устарела. Начните заново, чтобы получить новую.</translation>
    </message>
    <message id="login.browser">
        <source>Sign in with the browser</source>
        <translation>Войти через браузер</translation>
    </message>
    <message id="login.browser.waiting">
        <source>Waiting for the browser…</source>
        <translation>Ждём подтверждения в браузере…</translation>
    </message>
    <message id="login.browser.hint">
        <source>Opens the web site, where you sign in and confirm this computer</source>
        <translation>Откроет сайт, где нужно войти и подтвердить этот компьютер</translation>
    </message>
    <message id="login.signin_passkey">
        <source>Sign in with a passkey</source>
        <translation>Войти с ключом доступа</translation>
    </message>
    <message id="login.signup_passkey">
        <source>Create an account with a passkey</source>
        <translation>Создать аккаунт с ключом доступа</translation>
    </message>
    <message id="login.passkey_devices">
        <source>Kept in this computer's keyring</source>
        <translation>Хранится в связке ключей этого компьютера</translation>
    </message>
    <message id="login.signin_telegram">
        <source>Sign in with Telegram</source>
        <translation>Войти через Telegram</translation>
    </message>
    <message id="login.signup_telegram">
        <source>Sign up with Telegram</source>
        <translation>Регистрация через Telegram</translation>
    </message>
    <message id="login.signin_google">
        <source>Sign in with Google</source>
        <translation>Войти через Google</translation>
    </message>
    <message id="login.signup_google">
        <source>Sign up with Google</source>
        <translation>Регистрация через Google</translation>
    </message>
    <message id="login.authorizing">
        <source>Signing in…</source>
        <translation>Выполняем вход…</translation>
    </message>
    <message id="common.or">
        <source>or</source>
        <translation>или</translation>
    </message>
    <message id="login.use_email_password">
        <source>Use e-mail and password</source>
        <translation>По почте и паролю</translation>
    </message>
    <message id="passkey.consent.create_title">
        <source>Create a passkey?</source>
        <translation>Создать ключ доступа?</translation>
    </message>
    <message id="passkey.consent.sign_in_title">
        <source>Sign in with your passkey?</source>
        <translation>Войти с ключом доступа?</translation>
    </message>
    <message id="passkey.consent.create_message">
        <source>%1 asks to keep a new passkey for %2 in this computer's keychain.</source>
        <translation>%1 просит сохранить новый ключ доступа для %2 в связке ключей этого компьютера.</translation>
    </message>
    <message id="passkey.consent.sign_in_message">
        <source>%1 asks to sign you in as %2 with the passkey kept on this computer.</source>
        <translation>%1 просит войти как %2 с ключом доступа, сохранённым на этом компьютере.</translation>
    </message>
    <message id="passkey.consent.continue">
        <source>Continue</source>
        <translation>Продолжить</translation>
    </message>
    <message id="login.browser_return.title">
        <source>You can go back to the application</source>
        <translation>Можно вернуться в приложение</translation>
    </message>
    <message id="login.browser_return.text">
        <source>The sign-in continues in the application. You can close this page.</source>
        <translation>Вход продолжается в приложении. Эту страницу можно закрыть.</translation>
    </message>
    <message id="login.browser_return.other_title">
        <source>This page belongs to no sign-in</source>
        <translation>Эта страница не относится ко входу</translation>
    </message>
    <message id="login.browser_return.other_text">
        <source>It does not answer the sign-in that is running. Go back to the application and start again there if need be.</source>
        <translation>Она не отвечает на начатый вход. Вернитесь в приложение и при необходимости начните вход заново.</translation>
    </message>
</context>
</TS>
