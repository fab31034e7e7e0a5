<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>tunnel</name>
    <message id="sysext.linux.instructions">
        <source>Tavik VPN carries your traffic through its tunnel service, which is not running for you yet. If an administrator has installed it, start it with “systemctl --user enable --now tavik-tunnel” and try again.</source>
        <translation>Tavik VPN carries your traffic through its tunnel service, which is not running for you yet. If an administrator has installed it, start it with “systemctl --user enable --now tavik-tunnel” and try again.</translation>
    </message>
</context>
</TS>
