<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>tavik</name>
    <message id="connection.fail.noInternet">
        <source>No internet connection. Check your network and try again.</source>
        <translation>No internet connection. Check your network and try again.</translation>
    </message>
    <message id="connection.fail.subscriptionExpired">
        <source>Your subscription has expired. Renew it to connect.</source>
        <translation>Your subscription has expired. Renew it to connect.</translation>
    </message>
    <message id="connection.fail.accountBlocked">
        <source>Your account is blocked. Please contact support.</source>
        <translation>Your account is blocked. Please contact support.</translation>
    </message>
    <message id="connection.fail.noServerConfig">
        <source>There is no configuration for this server yet. Try another server.</source>
        <translation>There is no configuration for this server yet. Try another server.</translation>
    </message>
    <message id="connection.fail.vpnPermissionDenied">
        <source>Tavik VPN needs your permission to add a VPN configuration. Allow it and try again.</source>
        <translation>Tavik VPN needs your permission to add a VPN configuration. Allow it and try again.</translation>
    </message>
    <message id="connection.fail.vpnConfigurationFailed">
        <source>The VPN configuration could not be saved or applied. Please try again.</source>
        <translation>The VPN configuration could not be saved or applied. Please try again.</translation>
    </message>
    <message id="connection.fail.extensionUnavailable">
        <source>The tunnel service is unavailable. Make sure it is installed and enabled.</source>
        <translation>The tunnel service is unavailable. Make sure it is installed and enabled.</translation>
    </message>
    <message id="connection.fail.tunnelStartFailed">
        <source>The tunnel could not be started. Try again or choose another server.</source>
        <translation>The tunnel could not be started. Try again or choose another server.</translation>
    </message>
    <message id="connection.fail.serverUnreachable">
        <source>The server is not responding. Try another server.</source>
        <translation>The server is not responding. Try another server.</translation>
    </message>
    <message id="connection.fail.udpBlocked">
        <source>Your network seems to block UDP. Try another protocol.</source>
        <translation>Your network seems to block UDP. Try another protocol.</translation>
    </message>
    <message id="connection.fail.unknown">
        <source>Could not connect. Please try again.</source>
        <translation>Could not connect. Please try again.</translation>
    </message>
</context>
</TS>
