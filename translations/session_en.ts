<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>session</name>
    <message id="intent.connect_no_config">
        <source>Choose a server to connect to.</source>
        <translation>Choose a server to connect to.</translation>
    </message>
    <message id="intent.server_no_config">
        <source>There are no connection settings for this server yet. Try again in a moment.</source>
        <translation>There are no connection settings for this server yet. Try again in a moment.</translation>
    </message>
    <message id="sysext.error.not_in_applications">
        <source>Tavik VPN can use its tunnel service only when it is installed in the Applications folder. Move it there and open it again.</source>
        <translation>Tavik VPN can use its tunnel service only when it is installed in the Applications folder. Move it there and open it again.</translation>
    </message>
    <message id="sysext.error.framework">
        <source>The system's VPN service is not available on this computer. Ask your administrator to install the Tavik VPN tunnel service.</source>
        <translation>The system's VPN service is not available on this computer. Ask your administrator to install the Tavik VPN tunnel service.</translation>
    </message>
    <message id="sysext.error.needs_approval">
        <source>Allow the Tavik VPN tunnel service to run, then connect again.</source>
        <translation>Allow the Tavik VPN tunnel service to run, then connect again.</translation>
    </message>
    <message id="sysext.error.reboot">
        <source>Restart your computer to finish setting up the Tavik VPN tunnel service.</source>
        <translation>Restart your computer to finish setting up the Tavik VPN tunnel service.</translation>
    </message>
    <message id="sysext.error.failed">
        <source>The tunnel service could not be activated. Try again, or restart the computer. (Error %1: %2)</source>
        <translation>The tunnel service could not be activated. Try again, or restart the computer. (Error %1: %2)</translation>
    </message>
</context>
</TS>
