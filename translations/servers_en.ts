<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>tavik</name>
    <message id="servers.lte.method">
        <source>Method %1</source>
        <translation>Method %1</translation>
    </message>
    <message id="servers.lte.crimea">
        <source>Crimea</source>
        <translation>Crimea</translation>
    </message>
    <message id="servers.mobile_internet">
        <source>Mobile internet</source>
        <translation>Mobile internet</translation>
    </message>
</context>
</TS>
