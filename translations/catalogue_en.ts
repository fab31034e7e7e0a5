<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>tavik</name>
    <message id="servers.auto_wifi">
        <source>Auto (Wi-Fi)</source>
        <translation>Auto (Wi-Fi)</translation>
    </message>
    <message id="servers.auto_lte">
        <source>Auto (LTE)</source>
        <translation>Auto (LTE)</translation>
    </message>
    <message id="servers.auto_wifi.hint">
        <source>The best server for your network</source>
        <translation>The best server for your network</translation>
    </message>
    <message id="servers.auto_lte.hint">
        <source>Gets through mobile network restrictions</source>
        <translation>Gets through mobile network restrictions</translation>
    </message>
</context>
</TS>
