<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>tunnel</name>
    <message id="sysext.linux.instructions">
        <source>Tavik VPN carries your traffic through its tunnel service, which is not running for you yet. If an administrator has installed it, start it with “systemctl --user enable --now tavik-tunnel” and try again.</source>
        <translation>Tavik VPN передаёт трафик через свою службу туннеля, но она у вас ещё не запущена. Если администратор её установил, запустите её командой «systemctl --user enable --now tavik-tunnel» и попробуйте снова.</translation>
    </message>
</context>
</TS>
