<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>tavik</name>
    <message id="routing.country.RU">
        <source>Russia</source>
        <translation>Russia</translation>
    </message>
    <message id="routing.country.KZ">
        <source>Kazakhstan</source>
        <translation>Kazakhstan</translation>
    </message>
    <message id="routing.country.BY">
        <source>Belarus</source>
        <translation>Belarus</translation>
    </message>
    <message id="routing.country.UZ">
        <source>Uzbekistan</source>
        <translation>Uzbekistan</translation>
    </message>
    <message id="routing.country.GE">
        <source>Georgia</source>
        <translation>Georgia</translation>
    </message>
    <message id="routing.country.AZ">
        <source>Azerbaijan</source>
        <translation>Azerbaijan</translation>
    </message>
    <message id="routing.country.AM">
        <source>Armenia</source>
        <translation>Armenia</translation>
    </message>
    <message id="routing.country.KG">
        <source>Kyrgyzstan</source>
        <translation>Kyrgyzstan</translation>
    </message>
    <message id="routing.country.MD">
        <source>Moldova</source>
        <translation>Moldova</translation>
    </message>
    <message id="routing.country.RO">
        <source>Romania</source>
        <translation>Romania</translation>
    </message>
</context>
</TS>
