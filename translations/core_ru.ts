<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>tavik</name>
    <message id="vpn.disconnected">
        <source>Disconnected</source>
        <translation>Отключено</translation>
    </message>
    <message id="vpn.connecting">
        <source>Connecting…</source>
        <translation>Подключение…</translation>
    </message>
    <message id="vpn.connected">
        <source>Connected</source>
        <translation>Подключено</translation>
    </message>
    <message id="vpn.disconnecting">
        <source>Disconnecting…</source>
        <translation>Отключение…</translation>
    </message>
    <message id="vpn.error">
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message id="logs.cat.connect">
        <source>Connect</source>
        <translation>Подключение</translation>
    </message>
    <message id="logs.cat.disconnect">
        <source>Disconnect</source>
        <translation>Отключение</translation>
    </message>
    <message id="logs.cat.reconnect">
        <source>Reconnect</source>
        <translation>Переподключение</translation>
    </message>
    <message id="logs.cat.switch">
        <source>Switch</source>
        <translation>Переключение</translation>
    </message>
    <message id="logs.cat.core">
        <source>Core</source>
        <translation>Ядро</translation>
    </message>
    <message id="logs.cat.memory">
        <source>Memory</source>
        <translation>Память</translation>
    </message>
    <message id="logs.cat.net">
        <source>Network</source>
        <translation>Сеть</translation>
    </message>
    <message id="logs.cat.error">
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message id="logs.cat.info">
        <source>Info</source>
        <translation>Инфо</translation>
    </message>
</context>
</TS>
