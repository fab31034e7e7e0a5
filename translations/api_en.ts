<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>api</name>
    <message id="api.server_error">
        <source>The server ran into a problem. Please try again later.</source>
        <translation>The server ran into a problem. Please try again later.</translation>
    </message>
    <message id="api.network_error">
        <source>Network error: %1</source>
        <translation>Network error: %1</translation>
    </message>
    <message id="api.data_error">
        <source>The server sent data the app could not read. Try again later; if it keeps happening, update the app.</source>
        <translation>The server sent data the app could not read. Try again later; if it keeps happening, update the app.</translation>
    </message>
    <message id="api.invalid_url">
        <source>The request address is invalid.</source>
        <translation>The request address is invalid.</translation>
    </message>
    <message id="api.auth_required">
        <source>Please sign in again.</source>
        <translation>Please sign in again.</translation>
    </message>
    <message id="api.blocked">
        <source>Access to this account is blocked. Write to support to find out why.</source>
        <translation>Access to this account is blocked. Write to support to find out why.</translation>
    </message>
    <message id="api.not_found">
        <source>Not found.</source>
        <translation>Not found.</translation>
    </message>
    <message id="api.sub_expired">
        <source>Your subscription has expired. Renew it to go on.</source>
        <translation>Your subscription has expired. Renew it to go on.</translation>
    </message>
    <message id="api.rate_limit">
        <source>Too many requests. Please wait a moment and try again.</source>
        <translation>Too many requests. Please wait a moment and try again.</translation>
    </message>
    <message id="api.invalid_data">
        <source>Please check the data you entered.</source>
        <translation>Please check the data you entered.</translation>
    </message>
    <message id="api.too_large">
        <source>The file is too large.</source>
        <translation>The file is too large.</translation>
    </message>
    <message id="api.server_error_code">
        <source>Server error (%1). Please try again later.</source>
        <translation>Server error (%1). Please try again later.</translation>
    </message>
</context>
</TS>
