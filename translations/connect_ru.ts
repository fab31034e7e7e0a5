<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>tavik</name>
    <message id="connect.slow">
        <source>Connecting is taking longer than usual…</source>
        <translation>Подключение занимает больше времени, чем обычно…</translation>
    </message>
    <message id="connect.trying_protocol">
        <source>Trying %1…</source>
        <translation>Пробуем %1…</translation>
    </message>
    <message id="connect.trying_bypass">
        <source>Trying a server for restricted mobile networks…</source>
        <translation>Пробуем сервер для мобильных сетей с ограничениями…</translation>
    </message>
    <message id="connect.trying_lte_entry">
        <source>Trying another LTE entry…</source>
        <translation>Пробуем другую точку входа LTE…</translation>
    </message>
</context>
</TS>
