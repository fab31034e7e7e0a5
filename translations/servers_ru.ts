<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>tavik</name>
    <message id="servers.lte.method">
        <source>Method %1</source>
        <translation>Способ %1</translation>
    </message>
    <message id="servers.lte.crimea">
        <source>Crimea</source>
        <translation>Крым</translation>
    </message>
    <message id="servers.mobile_internet">
        <source>Mobile internet</source>
        <translation>Мобильный интернет</translation>
    </message>
</context>
</TS>
