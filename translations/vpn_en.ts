<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>tavik</name>
    <message id="time.hours">
        <source>h</source>
        <translation>h</translation>
    </message>
    <message id="time.minutes">
        <source>m</source>
        <translation>m</translation>
    </message>
    <message id="time.seconds">
        <source>s</source>
        <translation>s</translation>
    </message>
    <message id="data.mb">
        <source>MB</source>
        <translation>MB</translation>
    </message>
    <message id="data.gb">
        <source>GB</source>
        <translation>GB</translation>
    </message>
</context>
</TS>
