<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>tunnel</name>
    <message id="sysext.linux.instructions">
        <source>Tavik VPN carries your traffic through its tunnel service, which is not running for you yet. If an administrator has installed it, start it with the command below and try again. If it is not installed, ask your administrator to install it.</source>
        <translation>Tavik VPN передаёт трафик через свою службу туннеля, но у вас она ещё не запущена. Если администратор её установил, запустите её командой ниже и попробуйте снова. Если не установил, попросите администратора установить её.</translation>
    </message>
</context>
</TS>
