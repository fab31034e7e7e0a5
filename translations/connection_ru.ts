<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>tavik</name>
    <message id="connection.expired_badge">
        <source>Expired</source>
        <translation>Истекла</translation>
    </message>
    <message id="home.server.hint">
        <source>Opens the list of servers</source>
        <translation>Открывает список серверов</translation>
    </message>
    <message id="connection.switching">
        <source>Switching server…</source>
        <translation>Переключаем сервер…</translation>
    </message>
    <message id="connection.connecting">
        <source>Connecting…</source>
        <translation>Подключаемся…</translation>
    </message>
    <message id="connection.disconnecting">
        <source>Disconnecting…</source>
        <translation>Отключаемся…</translation>
    </message>
    <message id="connection.error">
        <source>Connection error</source>
        <translation>Ошибка подключения</translation>
    </message>
    <message id="home.status.off">
        <source>Not protected</source>
        <translation>Защита выключена</translation>
    </message>
    <message id="home.mode.label">
        <source>Routing mode</source>
        <translation>Режим маршрутизации</translation>
    </message>
    <message id="mode.split">
        <source>Split</source>
        <translation>Раздельный</translation>
    </message>
    <message id="mode.full">
        <source>Full tunnel</source>
        <translation>Весь трафик</translation>
    </message>
    <message id="home.stats.upload">
        <source>Uploaded: %1</source>
        <translation>Отправлено: %1</translation>
    </message>
    <message id="home.stats.download">
        <source>Downloaded: %1</source>
        <translation>Получено: %1</translation>
    </message>
    <message id="connection.total">
        <source>Total: %1</source>
        <translation>Всего: %1</translation>
    </message>
    <message id="connection.select_server">
        <source>Choose a server</source>
        <translation>Выберите сервер</translation>
    </message>
    <message id="connection.sub_required_title">
        <source>Subscription needed</source>
        <translation>Нужна подписка</translation>
    </message>
    <message id="connection.sub_expired_title">
        <source>Subscription expired</source>
        <translation>Подписка закончилась</translation>
    </message>
    <message id="connection.sub_required_message">
        <source>To connect, get a subscription. It takes a minute and opens every server.</source>
        <translation>Чтобы подключиться, оформите подписку. Это займёт минуту и откроет все серверы.</translation>
    </message>
    <message id="connection.sub_expired_message">
        <source>Your subscription has run out. Renew it to connect again.</source>
        <translation>Срок вашей подписки истёк. Продлите её, чтобы снова подключаться.</translation>
    </message>
    <message id="connection.get_sub">
        <source>Get a subscription</source>
        <translation>Оформить подписку</translation>
    </message>
    <message id="connection.renew_sub">
        <source>Renew</source>
        <translation>Продлить</translation>
    </message>
    <message id="common.close">
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message id="common.cancel">
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message id="common.retry">
        <source>Try again</source>
        <translation>Повторить</translation>
    </message>
    <message id="OK">
        <source>OK</source>
        <translation>ОК</translation>
    </message>
    <message id="vpn.permission.title">
        <source>Allow the VPN connection</source>
        <translation>Разрешите VPN-подключение</translation>
    </message>
    <message id="vpn.permission.message.mac">
        <source>On the first connect your system asks whether Tavik may set up a VPN connection. Allow it: without this permission the app cannot protect your traffic.</source>
        <translation>При первом подключении система спросит, можно ли Tavik настроить VPN-подключение. Разрешите: без этого приложение не сможет защитить ваш трафик.</translation>
    </message>
    <message id="vpn.permission.continue">
        <source>Continue</source>
        <translation>Продолжить</translation>
    </message>
    <message id="connection.udp_blocked_title">
        <source>UDP is blocked on this network</source>
        <translation>В этой сети заблокирован UDP</translation>
    </message>
    <message id="connection.udp_blocked_message">
        <source>This network blocks the fast protocol. A mobile-bypass (LTE) server usually gets through.</source>
        <translation>Эта сеть блокирует быстрый протокол. Сервер обхода для мобильных сетей (LTE) обычно проходит.</translation>
    </message>
    <message id="connection.udp_blocked_switch">
        <source>Switch to LTE server</source>
        <translation>Перейти на LTE-сервер</translation>
    </message>
    <message id="connection.choose_location">
        <source>Choose another server</source>
        <translation>Выбрать другой сервер</translation>
    </message>
    <message id="connection.fail.noInternet_title">
        <source>No internet connection</source>
        <translation>Нет подключения к интернету</translation>
    </message>
    <message id="connection.fail.subscriptionExpired_title">
        <source>Subscription expired</source>
        <translation>Подписка закончилась</translation>
    </message>
    <message id="connection.fail.accountBlocked_title">
        <source>Account blocked</source>
        <translation>Аккаунт заблокирован</translation>
    </message>
    <message id="connection.fail.noServerConfig_title">
        <source>Server not ready</source>
        <translation>Сервер не готов</translation>
    </message>
    <message id="connection.fail.vpnPermissionDenied_title">
        <source>VPN not allowed</source>
        <translation>VPN не разрешён</translation>
    </message>
    <message id="connection.fail.vpnConfigurationFailed_title">
        <source>VPN setup failed</source>
        <translation>Не удалось настроить VPN</translation>
    </message>
    <message id="connection.fail.extensionUnavailable_title">
        <source>VPN service unavailable</source>
        <translation>Служба VPN недоступна</translation>
    </message>
    <message id="connection.fail.tunnelStartFailed_title">
        <source>Could not start the tunnel</source>
        <translation>Не удалось запустить туннель</translation>
    </message>
    <message id="connection.fail.serverUnreachable_title">
        <source>Server unreachable</source>
        <translation>Сервер недоступен</translation>
    </message>
    <message id="connection.fail.udpBlocked_title">
        <source>UDP is blocked</source>
        <translation>UDP заблокирован</translation>
    </message>
    <message id="connection.fail.unknown_title">
        <source>Could not connect</source>
        <translation>Не удалось подключиться</translation>
    </message>
    <message id="home.power.connect">
        <source>Connect</source>
        <translation>Подключиться</translation>
    </message>
    <message id="home.power.hint_disconnect">
        <source>Disconnects the VPN</source>
        <translation>Отключает VPN</translation>
    </message>
    <message id="home.power.hint_connect">
        <source>Connects the VPN</source>
        <translation>Подключает VPN</translation>
    </message>
    <message id="routing.picker.title">
        <source>Direct routing</source>
        <translation>Прямая маршрутизация</translation>
    </message>
    <message id="routing.picker.description">
        <source>Sites of the chosen country open directly, outside the VPN. Everything else goes through the tunnel.</source>
        <translation>Сайты выбранной страны открываются напрямую, мимо VPN. Остальной трафик идёт через туннель.</translation>
    </message>
    <message id="routing.picker.cancel">
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message id="routing.picker.selected_accessibility">
        <source>%1, selected</source>
        <translation>%1, выбрано</translation>
    </message>
    <message id="connection.copy_command">
        <source>Copy the command</source>
        <translation>Скопировать команду</translation>
    </message>
    <message id="connection.command_copied">
        <source>Copied</source>
        <translation>Скопировано</translation>
    </message>
</context>
</TS>
