<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>tavik</name>
    <message id="time.hours">
        <source>h</source>
        <translation>ч</translation>
    </message>
    <message id="time.minutes">
        <source>m</source>
        <translation>мин</translation>
    </message>
    <message id="time.seconds">
        <source>s</source>
        <translation>с</translation>
    </message>
    <message id="data.mb">
        <source>MB</source>
        <translation>МБ</translation>
    </message>
    <message id="data.gb">
        <source>GB</source>
        <translation>ГБ</translation>
    </message>
</context>
</TS>
