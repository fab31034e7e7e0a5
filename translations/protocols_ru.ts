<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>tavik</name>
    <message id="routing.country.RU">
        <source>Russia</source>
        <translation>Россия</translation>
    </message>
    <message id="routing.country.KZ">
        <source>Kazakhstan</source>
        <translation>Казахстан</translation>
    </message>
    <message id="routing.country.BY">
        <source>Belarus</source>
        <translation>Беларусь</translation>
    </message>
    <message id="routing.country.UZ">
        <source>Uzbekistan</source>
        <translation>Узбекистан</translation>
    </message>
    <message id="routing.country.GE">
        <source>Georgia</source>
        <translation>Грузия</translation>
    </message>
    <message id="routing.country.AZ">
        <source>Azerbaijan</source>
        <translation>Азербайджан</translation>
    </message>
    <message id="routing.country.AM">
        <source>Armenia</source>
        <translation>Армения</translation>
    </message>
    <message id="routing.country.KG">
        <source>Kyrgyzstan</source>
        <translation>Киргизия</translation>
    </message>
    <message id="routing.country.MD">
        <source>Moldova</source>
        <translation>Молдова</translation>
    </message>
    <message id="routing.country.RO">
        <source>Romania</source>
        <translation>Румыния</translation>
    </message>
</context>
</TS>
