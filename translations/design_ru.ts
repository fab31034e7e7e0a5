<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>tavik</name>
    <message id="design.password.show">
        <source>Show password</source>
        <translation>Показать пароль</translation>
    </message>
    <message id="design.password.hide">
        <source>Hide password</source>
        <translation>Скрыть пароль</translation>
    </message>
</context>
</TS>
