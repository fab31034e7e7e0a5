<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>tavik</name>
    <message id="connection.expired_badge">
        <source>Expired</source>
        <translation>Expired</translation>
    </message>
    <message id="home.server.hint">
        <source>Opens the list of servers</source>
        <translation>Opens the list of servers</translation>
    </message>
    <message id="connection.switching">
        <source>Switching server…</source>
        <translation>Switching server…</translation>
    </message>
    <message id="connection.connecting">
        <source>Connecting…</source>
        <translation>Connecting…</translation>
    </message>
    <message id="connection.disconnecting">
        <source>Disconnecting…</source>
        <translation>Disconnecting…</translation>
    </message>
    <message id="connection.error">
        <source>Connection error</source>
        <translation>Connection error</translation>
    </message>
    <message id="home.status.off">
        <source>Not protected</source>
        <translation>Not protected</translation>
    </message>
    <message id="home.mode.label">
        <source>Routing mode</source>
        <translation>Routing mode</translation>
    </message>
    <message id="mode.split">
        <source>Split</source>
        <translation>Split</translation>
    </message>
    <message id="mode.full">
        <source>Full tunnel</source>
        <translation>Full tunnel</translation>
    </message>
    <message id="home.stats.upload">
        <source>Uploaded: %1</source>
        <translation>Uploaded: %1</translation>
    </message>
    <message id="home.stats.download">
        <source>Downloaded: %1</source>
        <translation>Downloaded: %1</translation>
    </message>
    <message id="connection.total">
        <source>Total: %1</source>
        <translation>Total: %1</translation>
    </message>
    <message id="connection.select_server">
        <source>Choose a server</source>
        <translation>Choose a server</translation>
    </message>
    <message id="connection.sub_required_title">
        <source>Subscription needed</source>
        <translation>Subscription needed</translation>
    </message>
    <message id="connection.sub_expired_title">
        <source>Subscription expired</source>
        <translation>Subscription expired</translation>
    </message>
    <message id="connection.sub_required_message">
        <source>To connect, get a subscription. It takes a minute and opens every server.</source>
        <translation>To connect, get a subscription. It takes a minute and opens every server.</translation>
    </message>
    <message id="connection.sub_expired_message">
        <source>Your subscription has run out. Renew it to connect again.</source>
        <translation>Your subscription has run out. Renew it to connect again.</translation>
    </message>
    <message id="connection.get_sub">
        <source>Get a subscription</source>
        <translation>Get a subscription</translation>
    </message>
    <message id="connection.renew_sub">
        <source>Renew</source>
        <translation>Renew</translation>
    </message>
    <message id="common.close">
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message id="common.cancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="common.retry">
        <source>Try again</source>
        <translation>Try again</translation>
    </message>
    <message id="OK">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="vpn.permission.title">
        <source>Allow the VPN connection</source>
        <translation>Allow the VPN connection</translation>
    </message>
    <message id="vpn.permission.message.mac">
        <source>On the first connect your system asks whether Tavik may set up a VPN connection. Allow it: without this permission the app cannot protect your traffic.</source>
        <translation>On the first connect your system asks whether Tavik may set up a VPN connection. Allow it: without this permission the app cannot protect your traffic.</translation>
    </message>
    <message id="vpn.permission.continue">
        <source>Continue</source>
        <translation>Continue</translation>
    </message>
    <message id="connection.udp_blocked_title">
        <source>UDP is blocked on this network</source>
        <translation>UDP is blocked on this network</translation>
    </message>
    <message id="connection.udp_blocked_message">
        <source>This network blocks the fast protocol. A mobile-bypass (LTE) server usually gets through.</source>
        <translation>This network blocks the fast protocol. A mobile-bypass (LTE) server usually gets through.</translation>
    </message>
    <message id="connection.udp_blocked_switch">
        <source>Switch to LTE server</source>
        <translation>Switch to LTE server</translation>
    </message>
    <message id="connection.choose_location">
        <source>Choose another server</source>
        <translation>Choose another server</translation>
    </message>
    <message id="connection.fail.noInternet_title">
        <source>No internet connection</source>
        <translation>No internet connection</translation>
    </message>
    <message id="connection.fail.subscriptionExpired_title">
        <source>Subscription expired</source>
        <translation>Subscription expired</translation>
    </message>
    <message id="connection.fail.accountBlocked_title">
        <source>Account blocked</source>
        <translation>Account blocked</translation>
    </message>
    <message id="connection.fail.noServerConfig_title">
        <source>Server not ready</source>
        <translation>Server not ready</translation>
    </message>
    <message id="connection.fail.vpnPermissionDenied_title">
        <source>VPN not allowed</source>
        <translation>VPN not allowed</translation>
    </message>
    <message id="connection.fail.vpnConfigurationFailed_title">
        <source>VPN setup failed</source>
        <translation>VPN setup failed</translation>
    </message>
    <message id="connection.fail.extensionUnavailable_title">
        <source>VPN service unavailable</source>
        <translation>VPN service unavailable</translation>
    </message>
    <message id="connection.fail.tunnelStartFailed_title">
        <source>Could not start the tunnel</source>
        <translation>Could not start the tunnel</translation>
    </message>
    <message id="connection.fail.serverUnreachable_title">
        <source>Server unreachable</source>
        <translation>Server unreachable</translation>
    </message>
    <message id="connection.fail.udpBlocked_title">
        <source>UDP is blocked</source>
        <translation>UDP is blocked</translation>
    </message>
    <message id="connection.fail.unknown_title">
        <source>Could not connect</source>
        <translation>Could not connect</translation>
    </message>
    <message id="home.power.connect">
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message id="home.power.hint_disconnect">
        <source>Disconnects the VPN</source>
        <translation>Disconnects the VPN</translation>
    </message>
    <message id="home.power.hint_connect">
        <source>Connects the VPN</source>
        <translation>Connects the VPN</translation>
    </message>
    <message id="routing.picker.title">
        <source>Direct routing</source>
        <translation>Direct routing</translation>
    </message>
    <message id="routing.picker.description">
        <source>Sites of the chosen country open directly, outside the VPN. Everything else goes through the tunnel.</source>
        <translation>Sites of the chosen country open directly, outside the VPN. Everything else goes through the tunnel.</translation>
    </message>
    <message id="routing.picker.cancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="routing.picker.selected_accessibility">
        <source>%1, selected</source>
        <translation>%1, selected</translation>
    </message>
    <message id="connection.copy_command">
        <source>Copy the command</source>
        <translation>Copy the command</translation>
    </message>
    <message id="connection.command_copied">
        <source>Copied</source>
        <translation>Copied</translation>
    </message>
</context>
</TS>
