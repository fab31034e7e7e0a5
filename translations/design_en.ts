<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>tavik</name>
    <message id="design.password.show">
        <source>Show password</source>
        <translation>Show password</translation>
    </message>
    <message id="design.password.hide">
        <source>Hide password</source>
        <translation>Hide password</translation>
    </message>
</context>
</TS>
