<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>tunnel</name>
    <message id="sysext.linux.instructions">
        <source>Tavik VPN carries your traffic through its tunnel service, which is not running for you yet. If an administrator has installed it, start it with the command below and try again. If it is not installed, ask your administrator to install it.</source>
        <translation>Tavik VPN carries your traffic through its tunnel service, which is not running for you yet. If an administrator has installed it, start it with the command below and try again. If it is not installed, ask your administrator to install it.</translation>
    </message>
</context>
</TS>
