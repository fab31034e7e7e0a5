<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>tavik</name>
    <message id="servers.auto_wifi">
        <source>Auto (Wi-Fi)</source>
        <translation>Авто (Wi-Fi)</translation>
    </message>
    <message id="servers.auto_lte">
        <source>Auto (LTE)</source>
        <translation>Авто (LTE)</translation>
    </message>
    <message id="servers.auto_wifi.hint">
        <source>The best server for your network</source>
        <translation>Лучший сервер для вашей сети</translation>
    </message>
    <message id="servers.auto_lte.hint">
        <source>Gets through mobile network restrictions</source>
        <translation>Обходит ограничения мобильной сети</translation>
    </message>
</context>
</TS>
