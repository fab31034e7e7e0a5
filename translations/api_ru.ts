<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>api</name>
    <message id="api.server_error">
        <source>The server ran into a problem. Please try again later.</source>
        <translation>На сервере произошла ошибка. Попробуйте позже.</translation>
    </message>
    <message id="api.network_error">
        <source>Network error: %1</source>
        <translation>Ошибка сети: %1</translation>
    </message>
    <message id="api.data_error">
        <source>The server sent data the app could not read. Try again later; if it keeps happening, update the app.</source>
        <translation>Сервер прислал данные, которые приложение не смогло прочитать. Попробуйте позже, а если это повторяется, обновите приложение.</translation>
    </message>
    <message id="api.invalid_url">
        <source>The request address is invalid.</source>
        <translation>Неверный адрес запроса.</translation>
    </message>
    <message id="api.auth_required">
        <source>Please sign in again.</source>
        <translation>Войдите в аккаунт заново.</translation>
    </message>
    <message id="api.blocked">
        <source>Access to this account is blocked. Write to support to find out why.</source>
        <translation>Доступ к аккаунту заблокирован. Напишите в поддержку, чтобы узнать причину.</translation>
    </message>
    <message id="api.not_found">
        <source>Not found.</source>
        <translation>Не найдено.</translation>
    </message>
    <message id="api.sub_expired">
        <source>Your subscription has expired. Renew it to go on.</source>
        <translation>Срок подписки истёк. Продлите её, чтобы продолжить.</translation>
    </message>
    <message id="api.rate_limit">
        <source>Too many requests. Please wait a moment and try again.</source>
        <translation>Слишком много запросов. Подождите немного и попробуйте снова.</translation>
    </message>
    <message id="api.invalid_data">
        <source>Please check the data you entered.</source>
        <translation>Проверьте введённые данные.</translation>
    </message>
    <message id="api.too_large">
        <source>The file is too large.</source>
        <translation>Файл слишком большой.</translation>
    </message>
    <message id="api.server_error_code">
        <source>Server error (%1). Please try again later.</source>
        <translation>Ошибка сервера (%1). Попробуйте позже.</translation>
    </message>
</context>
</TS>
