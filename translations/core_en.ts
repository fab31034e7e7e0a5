<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>tavik</name>
    <message id="vpn.disconnected">
        <source>Disconnected</source>
        <translation>Disconnected</translation>
    </message>
    <message id="vpn.connecting">
        <source>Connecting…</source>
        <translation>Connecting…</translation>
    </message>
    <message id="vpn.connected">
        <source>Connected</source>
        <translation>Connected</translation>
    </message>
    <message id="vpn.disconnecting">
        <source>Disconnecting…</source>
        <translation>Disconnecting…</translation>
    </message>
    <message id="vpn.error">
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message id="logs.cat.connect">
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message id="logs.cat.disconnect">
        <source>Disconnect</source>
        <translation>Disconnect</translation>
    </message>
    <message id="logs.cat.reconnect">
        <source>Reconnect</source>
        <translation>Reconnect</translation>
    </message>
    <message id="logs.cat.switch">
        <source>Switch</source>
        <translation>Switch</translation>
    </message>
    <message id="logs.cat.core">
        <source>Core</source>
        <translation>Core</translation>
    </message>
    <message id="logs.cat.memory">
        <source>Memory</source>
        <translation>Memory</translation>
    </message>
    <message id="logs.cat.net">
        <source>Network</source>
        <translation>Network</translation>
    </message>
    <message id="logs.cat.error">
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message id="logs.cat.info">
        <source>Info</source>
        <translation>Info</translation>
    </message>
</context>
</TS>
