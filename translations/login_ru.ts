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
        <source>E-mail</source>
        <translation>Электронная почта</translation>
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
    <message id="login.google_not_available">
        <source>Google sign-in is not available in this build</source>
        <translation>Вход через Google недоступен в этой сборке</translation>
    </message>
    <message id="login.google_no_presenter">
        <source>Could not open the Google sign-in page</source>
        <translation>Не удалось открыть окно входа Google</translation>
    </message>
    <message id="login.google_no_token">
        <source>Google did not return a sign-in token</source>
        <translation>Google не вернул токен входа</translation>
    </message>
    <message id="login.sign_in_cancelled">
        <source>Sign-in cancelled</source>
        <translation>Вход отменён</translation>
    </message>
    <message id="login.apple_no_token">
        <source>Apple did not return a sign-in token</source>
        <translation>Apple не вернул токен входа</translation>
    </message>
    <message id="login.sign_in_in_progress">
        <source>Sign-in is already in progress</source>
        <translation>Вход уже выполняется</translation>
    </message>
</context>
</TS>
