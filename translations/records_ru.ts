<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>tavik</name>
    <message id="connection.fail.noInternet">
        <source>No internet connection. Check your network and try again.</source>
        <translation>Нет подключения к интернету. Проверьте сеть и попробуйте снова.</translation>
    </message>
    <message id="connection.fail.subscriptionExpired">
        <source>Your subscription has expired. Renew it to connect.</source>
        <translation>Срок действия подписки истёк. Продлите её, чтобы подключиться.</translation>
    </message>
    <message id="connection.fail.accountBlocked">
        <source>Your account is blocked. Please contact support.</source>
        <translation>Ваш аккаунт заблокирован. Обратитесь в поддержку.</translation>
    </message>
    <message id="connection.fail.noServerConfig">
        <source>There is no configuration for this server yet. Try another server.</source>
        <translation>Для этого сервера пока нет конфигурации. Выберите другой сервер.</translation>
    </message>
    <message id="connection.fail.vpnPermissionDenied">
        <source>Tavik VPN needs your permission to add a VPN configuration. Allow it and try again.</source>
        <translation>Tavik VPN нужно ваше разрешение на добавление конфигурации VPN. Разрешите и попробуйте снова.</translation>
    </message>
    <message id="connection.fail.vpnConfigurationFailed">
        <source>The VPN configuration could not be saved or applied. Please try again.</source>
        <translation>Не удалось сохранить или применить конфигурацию VPN. Попробуйте ещё раз.</translation>
    </message>
    <message id="connection.fail.extensionUnavailable">
        <source>The tunnel service is unavailable. Make sure it is installed and enabled.</source>
        <translation>Служба туннеля недоступна. Убедитесь, что она установлена и включена.</translation>
    </message>
    <message id="connection.fail.tunnelStartFailed">
        <source>The tunnel could not be started. Try again or choose another server.</source>
        <translation>Не удалось запустить туннель. Попробуйте ещё раз или выберите другой сервер.</translation>
    </message>
    <message id="connection.fail.serverUnreachable">
        <source>The server is not responding. Try another server.</source>
        <translation>Сервер не отвечает. Попробуйте другой сервер.</translation>
    </message>
    <message id="connection.fail.udpBlocked">
        <source>Your network seems to block UDP. Try another protocol.</source>
        <translation>Похоже, ваша сеть блокирует UDP. Попробуйте другой протокол.</translation>
    </message>
    <message id="connection.fail.unknown">
        <source>Could not connect. Please try again.</source>
        <translation>Не удалось подключиться. Попробуйте ещё раз.</translation>
    </message>
</context>
</TS>
